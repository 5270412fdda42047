/*
 * Turns key presses into calls of the handlers whose key, modifier pattern and phase fit. Raise
 * tests the records under the event lock and queues a single press if at least one fits.
 * DeliverHeld later takes that press and tests the records again, since the queued press does not
 * say which of them matched. The two Has queries read the same records but queue nothing.
 */
#include "core/YKeyboardShortcut.h"

namespace {

constexpr uint8_t kButtonBits = Y_MODIFIER_LEFT_BUTTON | Y_MODIFIER_MIDDLE_BUTTON |
                                Y_MODIFIER_RIGHT_BUTTON;

} // namespace

bool YShortcutMatches(const YKeyboardShortcut& shortcut, int32_t key, uint8_t modifiers,
                      uint8_t phase)
{
    uint8_t m = modifiers & uint8_t(~kButtonBits);
    if (shortcut.phase != phase || shortcut.key != key)
        return false;
    // If m is 3 and the mask is 1, a subset record matches because 3 & 1 is 1, while an exact one
    // fails; a subset record with mask 0 accepts any modifiers.
    return shortcut.subset ? (m & shortcut.mask) == shortcut.mask : m == shortcut.mask;
}

bool YOnKeyboardShortcut::RaiseForKey(YEventProcessor* processor, YControl* control,
                                      uint8_t phase, const YSystemEvent& keyEvent)
{
    YOnKeyboardShortcutParams params;
    params.processor = processor;
    params.control = control;
    params.key = keyEvent.key;
    params.modifiers = keyEvent.modifiers;
    params.x = keyEvent.x;
    params.y = keyEvent.y;
    params.phase = phase;
    return Raise(processor, params);
}

bool YOnKeyboardShortcut::Raise(YEventProcessor* processor,
                                const YOnKeyboardShortcutParams& params)
{
    YSynchronizerGuard lock(YEventLock());
    if (m_handlers.IsEmpty())
        return false;
    m_processor = processor;
    bool matched = false;
    m_handlers.ForEachRecord([&](const Handler& record) {
        matched = matched || YShortcutMatches(record, params.key, params.modifiers, params.phase);
    });
    if (!matched)
        return false;
    YOnKeyboardShortcutParams press = params;
    press.modifiers &= uint8_t(~kButtonBits);
    Queue(processor, press);
    return true;
}

bool YOnKeyboardShortcut::HasShortcut(int32_t key, uint8_t modifiers)
{
    YSynchronizerGuard lock(YEventLock());
    bool found = false;
    m_handlers.ForEachRecord([&](const Handler& record) {
        // The byte is compared unmasked, so with a mouse button held an exact record without that
        // bit is not found here, though Raise can still match it.
        found = found || (record.phase == 0 && record.key == key &&
                          (record.subset ? (modifiers & record.mask) == record.mask
                                         : modifiers == record.mask));
    });
    return found;
}

bool YOnKeyboardShortcut::HasPreShortcut(int32_t key, uint8_t modifiers)
{
    YSynchronizerGuard lock(YEventLock());
    bool found = false;
    m_handlers.ForEachRecord([&](const Handler& record) {
        found = found || (record.phase == 1 && record.key == key &&
                          (record.subset ? (modifiers & record.mask) == record.mask
                                         : modifiers == record.mask));
    });
    return found;
}

void YOnKeyboardShortcut::DeliverHeld(YSynchronizerGuard& lock)
{
    const YOnKeyboardShortcutParams press = TakeOldest();
    m_handlers.Run(lock, true, [&press](const Handler& record) {
        if (!YShortcutMatches(record, press.key, press.modifiers, press.phase))
            return;
        // A fresh copy for each record keeps its data words, and anything a handler writes through
        // the pointer, out of the next call.
        YOnKeyboardShortcutParams params = press;
        params.data1 = record.data1;
        params.data2 = record.data2;
        record.thunk(record.target, record.handler, &params);
    });
}
