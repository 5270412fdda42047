// Window descriptions through the interface loader: the document's elements become the controls
// of a window, which is then laid out, painted, and has its state saved and loaded back. Nothing
// but an exception may come of a description.
#include "tests/fuzz/YFuzzGui.h"
#include "tests/fuzz/YFuzzSupport.h"
#include "ui/YXmlLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<YXMLItem> description = YFuzzDocument(std::string(reinterpret_cast<const char*>(data), size));
    if (!description)
        return 0;
    YControlsGui& gui = YFuzzGui();
    std::unique_ptr<YWindow> window = YFuzzWindow();
    try {
        YControl::YXmlLoader::Get().CreateChildren(window.get(), *description, true);
        gui.Show(window.get());
        window->UpdateLayout();
        gui.Pump();
        YXMLItem state;
        state.name = "ControlState";
        window->SaveState(state);
        window->LoadState(state);
        gui.Pump();
    } catch (const YException&) {
    }
    window.reset();
    gui.Pump();
    return 0;
}
