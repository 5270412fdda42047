#pragma once
// YMLParser: drives a tokenizer through the markup grammar (tags with attributes, text,
// comments, CDATA and other "<!" sections, processing instructions) and reports each tag and
// each piece of text to its handlers. Nothing is validated.
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "io/xml/YXMLItem.h"

class YTokenizer;

template <class Attribute, class AttributeList> class YMLParser : public YObject {
public:
    // A start tag (closing false) or an end tag (closing true); "<name/>" gives both. The handler
    // may take attributes over; what it leaves is deleted. True: the document is complete.
    virtual bool OnElement(const YString& name, AttributeList& attributes, bool closing) = 0;
    // A piece of character data, entities decoded. True: the document is complete.
    virtual bool OnText(const YString& text);

    // Parses until a handler reports completion (true) or the data ends (then true when at least
    // one markup construct was read). A declaration naming an encoding switches the codec of the
    // tokenizer's source for the lines after it.
    bool Parse(YTokenizer& tokenizer);

protected:
    // The rich-text reading of markup: an entity name may end with any one character (consumed
    // like the ';'), attributes are handed on in the order written, and a "<!" construct other
    // than a comment or CDATA ends at its first '>'.
    void SetRichTextMode(bool on) noexcept { m_richText = on; }

private:
    bool m_richText = false;
};

extern template class YMLParser<YAttribute, YList<YAttribute, 2>>;
