#pragma once
// Keyboard shortcuts: an event whose handler records carry a key and a modifier pattern. A key
// press is queued only when some record matches it, and delivery calls only the matching ones.
#include "core/YEvent.h"
#include "core/YSystemEvent.h"

#include <cstdint>

class YControl;

// The head of a shortcut handler record.
struct YKeyboardShortcut {
    int32_t key = 0;
    uint8_t mask = 0;    // modifier pattern (YModifier bits)
    uint8_t subset = 0;  // non-zero: the press holds at least the mask; zero: exactly the mask
    uint8_t phase = 0;   // 0 ordinary key dispatch, 1 the control's pre-filter step
    uint32_t data1 = 0;  // handed to the handler in the parameters
    uint32_t data2 = 0;
};

struct YOnKeyboardShortcutParams {
    YEventProcessor* processor = nullptr;
    YControl* control = nullptr;
    int32_t key = 0;
    uint8_t modifiers = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t phase = 0;
    uint32_t data1 = 0;  // 0 when raised; at delivery the called record's own words
    uint32_t data2 = 0;
};

// Whether the record applies to a press; mouse-button bits of the press are ignored.
bool YShortcutMatches(const YKeyboardShortcut& shortcut, int32_t key, uint8_t modifiers,
                      uint8_t phase);

class YOnKeyboardShortcut : public YEvent<YOnKeyboardShortcutParams, YKeyboardShortcut> {
public:
    // Raises the press of the key event received by control in the given phase.
    bool RaiseForKey(YEventProcessor* processor, YControl* control, uint8_t phase,
                     const YSystemEvent& keyEvent);
    // Queues the press once, its mouse-button bits cleared, when at least one record matches it;
    // false otherwise.
    bool Raise(YEventProcessor* processor, const YOnKeyboardShortcutParams& params);
    // Whether an ordinary (HasShortcut) or pre-filter (HasPreShortcut) record has the key and
    // matches the modifier byte as it is given (mouse-button bits included).
    bool HasShortcut(int32_t key, uint8_t modifiers);
    bool HasPreShortcut(int32_t key, uint8_t modifiers);

protected:
    void DeliverHeld(YSynchronizerGuard& lock) override;
};
