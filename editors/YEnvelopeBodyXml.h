#pragma once
// The body of an envelope in XML, as the signal generator stores its envelope and transfer
// curves: the display switches as attributes and one "Point" child per point. Ranges are not
// stored. Loading replaces the points and normalises them.
class YEnvelopeData;
class YXMLItem;

// Appends the points to item; callers clear the item's children first.
void YStoreEnvelopeBody(const YEnvelopeData& data, YXMLItem& item);
// A number that is not finite loads as 0.
void YLoadEnvelopeBody(YEnvelopeData& data, YXMLItem& item);
