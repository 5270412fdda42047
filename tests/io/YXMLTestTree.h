#pragma once
// Test helpers for XML trees: a one-line description of a tree and a check of its links.
#include "io/xml/YXMLItem.h"

#include <gtest/gtest.h>
#include <string>

inline std::string Utf8(const YString& text)
{
    YSharedByteBuffer bytes = text.ToUTF8Buffer(false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

// name{attribute=value,...}'text'(child child ...), each part only when present.
inline std::string Describe(const YXMLItem& item)
{
    std::string out = Utf8(item.name);
    if (!item.GetAttributes().IsEmpty()) {
        out += '{';
        for (const YAttribute* attribute : item.GetAttributes()) {
            if (out.back() != '{')
                out += ',';
            out += Utf8(attribute->name) + '=' + Utf8(attribute->value);
        }
        out += '}';
    }
    if (!item.text.IsEmpty())
        out += "'" + Utf8(item.text) + "'";
    if (item.GetChildCount() > 0) {
        out += '(';
        for (int i = 0; i < item.GetChildCount(); ++i)
            out += (i ? " " : "") + Describe(*item.GetChild(i));
        out += ')';
    }
    return out;
}

// Every child names its parent, sits one level deeper and is linked to its list neighbours.
inline void ExpectLinked(const YXMLItem& item)
{
    int count = item.GetChildCount();
    for (int i = 0; i < count; ++i) {
        const YXMLItem* child = item.GetChild(i);
        EXPECT_EQ(child->parent, &item) << Utf8(child->name);
        EXPECT_EQ(child->GetDepth(), item.GetDepth() + 1) << Utf8(child->name);
        EXPECT_EQ(child->GetPrevious(), i > 0 ? item.GetChild(i - 1) : nullptr) << Utf8(child->name);
        EXPECT_EQ(child->GetNext(), i + 1 < count ? item.GetChild(i + 1) : nullptr)
            << Utf8(child->name);
        ExpectLinked(*child);
    }
}

// A chain of levels items below root, each the only child of the one above; returns the last.
inline YXMLItem* Chain(YXMLItem& root, int levels)
{
    YXMLItem* item = &root;
    for (int i = 0; i < levels; ++i)
        item = item->AddSubItem("n");
    return item;
}
