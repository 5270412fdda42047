/*
 * Builds a control's item tree from its XML description and registers the element "treecontrol"
 * with the interface loader, once however often registration is called.
 */
#include "lists/YTreeControl.h"

#include "io/xml/YXMLItem.h"
#include "ui/YXmlLoader.h"

#include <memory>
#include <mutex>

void YTreeControl::LoadFromXml(YXMLItem& item)
{
    YTreeControlT<YTreeControlItem>::LoadFromXml(item);
    auto guard = WriteLock();
    CreateDefaultRoot();
    SetTreeFlags(uint8_t(GetTreeFlags() | kOwnsRoot));
    YXMLItem* rootElement = item.FindSubItem("item");
    // The missing element is added to the caller's description itself, so that the root can be
    // read the same way in both cases.
    if (!rootElement)
        rootElement = item.AddSubItem("item");
    YTreeControlItem* selected = GetRoot()->LoadFromXml(*rootElement);
    Refresh();
    if (selected)
        SetSelected(selected, false);
}

void YTreeControl::CreateDefaultRoot()
{
    auto guard = WriteLock();
    SetTreeFlags(uint8_t(GetTreeFlags() | kOwnsRoot));
    SetRoot(new YTreeControlItem);
}

namespace {

void RegisterTreeElements(YControl::YXmlLoader& loader)
{
    loader.Register(std::make_unique<YControl::YXmlLoader::Control<YTreeControl>>("treecontrol"));
}

} // namespace

void YRegisterTreeControl()
{
    static std::once_flag once;
    std::call_once(once, [] { YControl::YXmlLoader::AddRegistrar(&RegisterTreeElements); });
}
