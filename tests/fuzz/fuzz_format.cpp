// "{0}" formatting and scanning with hostile templates and inputs: texts, integers and reals as
// arguments, fields read back in every form.
#include "core/YFormatScanner.h"
#include "core/YFormatter.h"
#include "tests/fuzz/YFuzzSupport.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YFuzzInput input(data, size);
    const YString format = YFuzzText(input.Piece());
    const YString text = YFuzzText(input.Piece());
    const std::string numbers = input.Rest();
    int64_t integer = 0;
    double real = 0;
    // Fewer than 8 bytes fill only the front of integer and the rest stays zero. The real comes
    // from bytes 8 to 15 and stays 0 unless all 16 are there.
    std::memcpy(&integer, numbers.data(), std::min(numbers.size(), sizeof integer));
    if (numbers.size() >= 16)
        std::memcpy(&real, numbers.data() + 8, sizeof real);

    try {
        YFormatter formatter(format);
        // One value goes in at three types: with all bits set it is -1, -1 and
        // 18446744073709551615.
        formatter.Arg(text).Arg(integer).Arg(real).Arg(int32_t(integer)).Arg(uint64_t(integer));
        formatter.Arg("literal").Arg(-real);
        formatter.GetText();
    } catch (const YException&) {
    }
    try {
        YFormatScanner scanner(format, text);
        // Runs from -1 to GetCount() inclusive to ask for a field just outside each end; 40 bounds
        // the work.
        for (int i = -1; i <= scanner.GetCount() && i < 40; ++i) {
            scanner.GetField(i);
            scanner.IsHexField(i);
        }
        YFormatScanner copy(scanner);
        copy = scanner;
    } catch (const YException&) {
    }
    return 0;
}
