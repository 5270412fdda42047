#pragma once
// The markup parser that builds a YXMLItem tree: the first start tag fills the root item, later
// ones become children of the innermost open element, text goes to that element.
#include "io/xml/YMLParser.h"
#include "io/xml/YXMLItem.h"

namespace YLibraryInternals {

class YXMLParser : public YMLParser<YAttribute, YAttributeList> {
public:
    // root must have no attributes and no children; it is filled by Parse.
    explicit YXMLParser(YXMLItem* root) : m_root(root) {}

    bool OnElement(const YString& name, YAttributeList& attributes, bool closing) override;
    bool OnText(const YString& text) override;

    // Whether a start tag was read.
    bool HasElements() const noexcept { return m_opened; }
    // Whether the root's end tag was read: data that ends before it is cut short.
    bool IsComplete() const noexcept { return m_closed; }

private:
    YXMLItem* m_root;
    YXMLItem* m_current = nullptr;
    int32_t m_nesting = 0;  // elements open now
    bool m_opened = false;
    bool m_closed = false;
};

} // namespace YLibraryInternals
