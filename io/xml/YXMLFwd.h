#pragma once
// Forward declarations of the XML classes, for headers that only pass items around (a control's
// Load and Save take a YXMLItem&). The tree is in io/xml/YXMLItem.h.
#include "core/YListFwd.h"

struct YAttribute;
class YXMLItem;
class YXMLItemIterator;
class YXMLTreeWalker;
class YXMLParser;
struct YXMLArchive;

using YAttributeList = YList<YAttribute, 2>;
