// Saved window states: a state document, as a "<name>.winstate" file holds it, loaded into a
// window of a splitter, a panel, a scroll bar, a zoomer and a check box. Nothing but an exception may
// come of it, and a state the window saved after loading loads back to itself.
#include "tests/fuzz/YFuzzGui.h"
#include "tests/fuzz/YFuzzSupport.h"
#include "ui/YXmlLoader.h"

namespace {

const char kDescription[] = R"(<window>
  <splitter id="split" columns="2" rows="2">
    <control id="a"/><checkbox id="check" text="c"/><control id="b"/><control id="c"/>
  </splitter>
  <panel id="panel"><scrollbar id="scroll"/><zoomer id="zoom"/><static id="label" text="x"/></panel>
</window>)";

std::string Saved(YControl& window)
{
    YXMLItem state;
    state.name = "ControlState";
    window.SaveState(state);
    return YFuzzWritten(state);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<YXMLItem> state = YFuzzDocument(std::string(reinterpret_cast<const char*>(data), size));
    if (!state)
        return 0;
    static const std::unique_ptr<YXMLItem> description = YFuzzDocument(kDescription);
    YControlsGui& gui = YFuzzGui();
    std::unique_ptr<YWindow> window = YFuzzWindow();
    try {
        YControl::YXmlLoader::Get().CreateChildren(window.get(), *description, true);
        gui.Show(window.get());
        window->LoadState(*state);
        window->UpdateLayout();
        gui.Pump();
        const std::string once = Saved(*window);
        std::unique_ptr<YXMLItem> again = YFuzzDocument(once);
        Y_FUZZ_CHECK(again != nullptr, "a saved state reads back");
        window->LoadState(*again);
        window->UpdateLayout();
        gui.Pump();
        Y_FUZZ_CHECK(Saved(*window) == once, "a saved state loads back to itself");
    } catch (const YException&) {
    }
    window.reset();
    gui.Pump();
    return 0;
}
