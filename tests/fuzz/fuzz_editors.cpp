// The editors' XML forms, as presets and saved states give them: the first byte picks the signal
// generator or the envelope graph. A form loads or fails with an exception, and what is saved
// after loading loads back to the same form.
#include "editors/YEnvelopeGraph.h"
#include "editors/YSignalGenerator.h"
#include "tests/fuzz/YFuzzSupport.h"

namespace {

template <class Editor> std::string Saved(Editor& editor)
{
    YXMLItem item;
    item.name = "form";
    editor.Save(item);
    return YFuzzWritten(item);
}

template <class Editor> void RoundTrip(YXMLItem& form)
{
    Editor editor;
    try {
        editor.Load(form);
    } catch (const YException&) {
        return;
    }
    const std::string once = Saved(editor);
    std::unique_ptr<YXMLItem> again = YFuzzDocument(once);
    Y_FUZZ_CHECK(again != nullptr, "a saved form reads back");
    Editor reloaded;
    reloaded.Load(*again);
    Y_FUZZ_CHECK(Saved(reloaded) == once, "a saved form loads back to itself");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YFuzzInput input(data, size);
    const uint8_t editor = input.Byte();
    std::unique_ptr<YXMLItem> form = YFuzzDocument(input.Rest());
    if (!form)
        return 0;
    if (editor % 2 == 0)
        RoundTrip<YSignalGenerator>(*form);
    else
        RoundTrip<YEnvelopeGraph>(*form);
    return 0;
}
