#pragma once
// Numbers and switches in the editors' stored forms (envelopes, signal generators), kept as XML
// attributes.
class YString;
class YXMLItem;

// A stored value this close to 0 is left out, and so reads back as 0.
constexpr double kYStoredDoubleZero = 1e-50;

// The attribute's number, or missing when there is none. Stored numbers come from files:
// whatever is no finite number reads as 0.
double YReadStoredDouble(YXMLItem& item, const YString& name, double missing = 0);
// Sets the attribute, or removes it for a value within kYStoredDoubleZero of 0.
void YStoreDouble(YXMLItem& item, const YString& name, double value);
// A switch is stored as "1" when on and left out when off; any non-zero number reads as on.
void YStoreSwitch(YXMLItem& item, const YString& name, bool on);
bool YReadStoredSwitch(YXMLItem& item, const YString& name);
