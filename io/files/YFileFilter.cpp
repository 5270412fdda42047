/*
 * Splits a filter's extension text into a sorted list and decides by binary search whether a file
 * name passes at least one of several filters.
 */
#include "io/files/YFileFilter.h"

#include "io/files/YPath.h"

YFileFilter::YFileFilter(const YString& caption, const YString& extensions) : caption(caption)
{
    extensions.Split(u';', this->extensions);
    this->extensions.Sort(0, this->extensions.GetCount() - 1);
}

bool YFileFiltersAccept(const YFileFilterList* filters, const YString& fileName)
{
    if (!filters || filters->IsEmpty())
        return true;
    YString extension = YGetFileExtension(fileName);
    for (const YFileFilter* filter : *filters) {
        // Null entries are skipped; a list holding nothing else accepts no file.
        if (!filter)
            continue;
        const YStringList& list = filter->extensions;
        if (list.IsEmpty() || list.BinarySearch(0, list.GetCount() - 1, extension) >= 0)
            return true;
    }
    return false;
}
