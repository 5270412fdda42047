#pragma once
// YFileFilter: a file type of listings and file dialogs: a caption and its extensions.
#include "core/YList.h"
#include "core/YString.h"

class YFileFilter {
public:
    YFileFilter() = default;
    // extensions: a ';'-separated text without dots ("txt;log"), kept sorted.
    YFileFilter(const YString& caption, const YString& extensions);

    YString caption;
    // Without the dot, sorted by YString::CompareNoCase: listings search it by halving.
    YStringList extensions;
};

using YFileFilterList = YList<YFileFilter, 2>;

// Whether a listing takes the file name: true without filters (none or an empty list), or when a
// filter has no extensions or holds the name's extension (case and accents folded).
bool YFileFiltersAccept(const YFileFilterList* filters, const YString& fileName);
