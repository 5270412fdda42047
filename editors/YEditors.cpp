/*
 * Connects the editors library to the XML loader and the styles. YRegisterEditors hands the loader
 * one registrar, RegisterElements, which adds the element factories when it is called. The colour
 * and vector factories build a control with an empty name and a default binding under the given
 * parent.
 */
#include "editors/YEditors.h"

#include "editors/YColorEditor.h"
#include "editors/YGraphEditor.h"
#include "editors/YSignalGeneratorEditor.h"
#include "editors/YVector2DEditor.h"
#include "editors/styleconfig/YStyleConfigurationWindows.h"
#include "ui/YXmlLoader.h"

#include <memory>
#include <mutex>

namespace {

void RegisterColorEditors(YControl::YXmlLoader& loader)
{
    using Loader = YControl::YXmlLoader;
    loader.Register(std::make_unique<Loader::Control<YColorEditor>>(
        "coloreditor",
        [](YControl* parent) { return new YColorEditor(parent, YString(), YColorBinding{}); }));
    loader.Register(std::make_unique<Loader::Control<YColorSelectButton>>(
        "colorselectbutton", [](YControl* parent) {
            return new YColorSelectButton(parent, YString(), YColorBinding{});
        }));
}

void RegisterVectorEditors(YControl::YXmlLoader& loader)
{
    using Loader = YControl::YXmlLoader;
    loader.Register(std::make_unique<Loader::Control<YVector2DEditor>>(
        "vector2deditor", [](YControl* parent) {
            return new YVector2DEditor(parent, YString(), YVector2DBinding{});
        }));
}

void RegisterElements(YControl::YXmlLoader& loader)
{
    RegisterColorEditors(loader);
    RegisterVectorEditors(loader);
    YRegisterGraphEditor(loader);
    YRegisterSignalGeneratorEditor(loader);
}

} // namespace

void YRegisterEditors()
{
    // Repeated or concurrent calls register once; if the registration throws, the flag stays unset
    // and a later call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        YControl::YXmlLoader::AddRegistrar(&RegisterElements);
        YRegisterStyleConfigurationWindows();
    });
}
