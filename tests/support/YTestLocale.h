#pragma once
// Test helper: switches the process's number formatting to a locale whose decimal separator is ','
// for the lifetime of the object, so tests can show that number texts do not follow the process
// locale. The locale is compiled once into a temporary folder with localedef (part of the C
// library's tools), so no installed locale is needed.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class YCommaDecimalLocale {
public:
    YCommaDecimalLocale()
    {
        static const CompiledLocale compiled;
        const std::string& folder = compiled.folder;
        const char* path = std::getenv("LOCPATH");
        m_hadPath = path != nullptr;
        if (path)
            m_oldPath = path;
        m_oldLocale = std::setlocale(LC_NUMERIC, nullptr);
        setenv("LOCPATH", folder.c_str(), 1);
        m_active = std::setlocale(LC_NUMERIC, "yy_YY.COMMA") != nullptr;
    }
    ~YCommaDecimalLocale()
    {
        std::setlocale(LC_NUMERIC, m_oldLocale.c_str());
        if (m_hadPath)
            setenv("LOCPATH", m_oldPath.c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    YCommaDecimalLocale(const YCommaDecimalLocale&) = delete;
    YCommaDecimalLocale& operator=(const YCommaDecimalLocale&) = delete;

    // True when the C library now prints and reads numbers with ','.
    bool IsActive() const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        return m_active && std::string(text) == "1,5" && std::strtod("1,5", nullptr) == 1.5;
    }

private:
    // The compiled locale's folder, removed when the test program ends.
    struct CompiledLocale {
        CompiledLocale() : folder(Compile()) {}
        ~CompiledLocale()
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        std::string folder;
    };

    static std::string Compile()
    {
        namespace fs = std::filesystem;
        fs::path folder = fs::temp_directory_path() / ("ytest-locale-" + std::to_string(getpid()));
        fs::create_directories(folder);
        std::ofstream(folder / "comma.src") << "LC_NUMERIC\n"
                                               "decimal_point \"<U002C>\"\n"
                                               "thousands_sep \"<U002E>\"\n"
                                               "grouping 3\n"
                                               "END LC_NUMERIC\n";
        {
            std::ofstream map(folder / "ascii.map");
            map << "<code_set_name> COMMA\n<comment_char> %\n<escape_char> /\nCHARMAP\n";
            char line[32];
            for (int c = 0; c < 128; ++c) {
                std::snprintf(line, sizeof line, "<U%04X> /x%02x\n", c, c);
                map << line;
            }
            map << "END CHARMAP\n";
        }
        // -c: the definition has only the numeric category, which is all the tests need.
        std::string command = "localedef -c -i '" + (folder / "comma.src").string() + "' -f '" +
                              (folder / "ascii.map").string() + "' '" +
                              (folder / "yy_YY.COMMA").string() + "' >/dev/null 2>&1";
        (void)std::system(command.c_str());
        return folder.string();
    }

    bool m_hadPath = false;
    bool m_active = false;
    std::string m_oldPath;
    std::string m_oldLocale;
};
