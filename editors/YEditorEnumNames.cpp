/*
 * Supplies the texts by which three enumerations are stored and parsed, and the one instantiation
 * of their parsers and value classes that YEditorEnumValues.h declares extern.
 */
#include "editors/YEditorEnumNames.h"

#include "core/YEnumNameParse.h"
#include "editors/YEditorEnumValues.h"
#include "io/values/YValueEnumBody.h"

// Indexed by the enumerator's number, so each text must stand at its enumerator's position.
const char* const YEnumNames<YEnvelopePointType>::kNames[9] = {
    "Mode 1", "Mode 2", "Mode 3", "Free 1", "Double 1", "Smooth 1", "Smooth 2", "Stairs", "Pulses"};
const char* const YEnumNames<YEnvelopeSmoothingType>::kNames[2] = {"Mode 1", "Mode 2"};
const char* const YEnumNames<YSignalGeneratorMode>::kNames[2] = {"Normal", "Harmonics"};

template YEnvelopePointType YParseIdentifier<YEnvelopePointType>(const YString&);
template YEnvelopeSmoothingType YParseIdentifier<YEnvelopeSmoothingType>(const YString&);
template YSignalGeneratorMode YParseIdentifier<YSignalGeneratorMode>(const YString&);

template class YValueEnum<YEnvelopePointType>;
template class YValueEnum<YEnvelopeSmoothingType>;
template class YValueEnum<YSignalGeneratorMode>;
