// XML documents: loading never fails other than with an exception, and a loaded document written
// back loads again to the same document.
#include "tests/fuzz/YFuzzSupport.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<YXMLItem> first = YFuzzDocument(std::string(reinterpret_cast<const char*>(data), size));
    if (!first)
        return 0;
    std::string written;
    try {
        written = YFuzzWritten(*first);
    } catch (const YException&) {
        return 0;  // a tree the writer refuses (nested too deep)
    }
    std::unique_ptr<YXMLItem> second = YFuzzDocument(written);
    Y_FUZZ_CHECK(second != nullptr, "a written document loads again");
    // Lines are read without their carriage returns: one inside a value does not come back.
    std::string expected = written;
    expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
    Y_FUZZ_CHECK(YFuzzWritten(*second) == expected, "a written document loads to the same document");
    // Copies answer as the original.
    YXMLItem copy;
    copy.Assign(*second);
    Y_FUZZ_CHECK(YFuzzWritten(copy) == expected, "a copy writes as the original");
    return 0;
}
