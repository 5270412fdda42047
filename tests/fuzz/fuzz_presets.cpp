// Preset merging of a user's file (first document) with an arriving one (second): a merge never
// fails other than with an exception, the arriving file is not changed, and merging the same file
// a second time changes nothing.
#include "io/xml/YPresetMerge.h"
#include "tests/fuzz/YFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YFuzzInput input(data, size);
    std::unique_ptr<YXMLItem> target = YFuzzDocument(input.Piece());
    std::unique_ptr<YXMLItem> source = YFuzzDocument(input.Rest());
    if (!target || !source)
        return 0;
    try {
        const std::string arriving = YFuzzWritten(*source);
        YMergePresets(*target, *source, 1);
        Y_FUZZ_CHECK(YFuzzWritten(*source) == arriving, "the arriving file is not changed");
        const std::string once = YFuzzWritten(*target);
        Y_FUZZ_CHECK(YMergePresets(*target, *source, 2) == 0, "a second merge adds nothing");
        Y_FUZZ_CHECK(YFuzzWritten(*target) == once, "a second merge changes nothing");
    } catch (const YException&) {
    }
    return 0;
}
