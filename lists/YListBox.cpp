/*
 * Reads the rows of a list box from its interface description and registers the "listbox" element
 * with the loader. The template code for lists of YListBoxItem rows is also instantiated here.
 */
#include "lists/YListBox.h"

#include "lists/YListBoxTImpl.h"
#include "ui/YXmlLoader.h"

#include <memory>
#include <mutex>

template class YListBoxT<YList<YListBoxItem, 2>>;

YListBox::YListBox(YControl* parent, const YString& name) : YListBoxT(parent, name) {}

void YListBox::LoadFromXml(YXMLItem& item)
{
    YListBoxT::LoadFromXml(item);
    auto guard = WriteLock();
    EnsureItemList();
    // The rows below are released to the list, so it must own them for its destructor to delete
    // them.
    SetListFlag(kOwnsItems, true);
    for (YXMLItem* child : item.GetChildren()) {
        if (child->GetName() != "item")
            continue;
        auto row = std::make_unique<YListBoxItem>();
        YContentData& content = row->GetContentRef().Edit();
        content.textFlags = uint8_t(content.textFlags | 0x10);
        content.alignment = 1;
        row->LoadFromXml(*child);
        AddItem(row.release());
    }
    if (item.HasAttribute("selected"))
        SetSelected(int(item.GetCachedAttribute().ToInt64()), false);
}

namespace {

void RegisterListBoxElements(YControl::YXmlLoader& loader)
{
    using Loader = YControl::YXmlLoader;
    loader.Register(std::make_unique<Loader::Control<YListBox>>("listbox"));
}

} // namespace

void YRegisterListBox()
{
    static std::once_flag once;
    // However often the function is called, the registrar is added once.
    std::call_once(once, [] { YControl::YXmlLoader::AddRegistrar(&RegisterListBoxElements); });
}
