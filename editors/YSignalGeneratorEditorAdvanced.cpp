#include "editors/YSignalGeneratorEditorAdvanced.h"

#include "editors/YEnvelopeEditor.h"
#include "editors/YSignalGenerator.h"

YSignalGeneratorEditorAdvanced::YSignalGeneratorEditorAdvanced(YSignalGenerator* generator)
    : YWindow(nullptr, "AdvancedShapeEditor", "Advanced settings", false), m_generator(generator)
{
}

YSignalGeneratorEditorAdvanced::~YSignalGeneratorEditorAdvanced() = default;

void YSignalGeneratorEditorAdvanced::UpdateEnabledGraphs()
{
}
