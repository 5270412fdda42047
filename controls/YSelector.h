#pragma once
// YSelector: a row (or column) of equal cells, each showing a content, one of them selected; a
// compact choice among a few options. The cells may come from an enumeration value, which the
// selector then keeps in step with the selection. The selection lives in the selector or in a
// caller's integer.
#include "ui/YControlContent.h"

#include <cstdint>
#include <memory>
#include <vector>

class YValue;

class YSelector : public YControl {
public:
    static constexpr uint8_t kOwnsValue = 1, kVertical = 2, kTabLook = 4, kAlwaysBackground = 8;

    YSelector(YControl* parent, const YString& name, YValue* value = nullptr,
              bool ownsValue = false);
    ~YSelector() override;

    void GetMinimalClientSize(int& width, int& height) override;
    void OnSizeChanged() override;
    void Paint(YDrawer& drawer) override;
    // Repaints; with a value, selects the value's index without notifying.
    void Refresh() override;
    bool ProcessEvent(YSystemEvent& event) override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;
    bool SaveState(YXMLItem& item) override;
    // "selected", clamped to the cells, selected without notifying.
    void LoadState(YXMLItem& item) override;

    // One cell per choice of value (null: no cells); the previous owned value is deleted. The
    // value's index is written into the selection as it is.
    void SetValue(YValue* value);
    YValue* GetValue() const noexcept { return m_value; }
    // Appends a cell showing a copy of content, centred.
    void AddItem(const YContentDataRef& content);
    int GetCount() const;

    // The selection, clamped to the cells (0 without cells); the value follows. Nothing happens
    // when the selection stays.
    void SetSelected(int32_t index, bool notify);
    // The selection kept in the caller's integer from now on (null: the selector's own).
    void BindSelected(int32_t* variable, bool notify);
    int32_t GetSelected() const;
    int32_t GetHover() const;

    // The cell of item i (control coordinates); 0, 0, -1, -1 outside the items.
    YRect GetItemRect(int index);
    // x, y relative to the control; -1 outside every cell.
    int GetItemAt(int x, int y);

    // Vertical, tab look and background always drawn (kVertical, kTabLook, kAlwaysBackground).
    void SetOptions(uint8_t options);
    uint8_t GetOptions() const noexcept { return m_flags; }

    // The index a value's normalized position stands for: 0 for fewer than two choices, else
    // normalized × (count - 1) rounded half up.
    static int GetValueIndex(YValue& value);

private:
    // Clamps the referenced index, moves the value and repaints; true when anything changed.
    void ApplySelection(int32_t before, bool bindingChanged, bool notify);
    void SetHover(int index);

    std::vector<YContentDataRef> m_items;
    int32_t m_ownSelected = 0;
    int32_t* m_selected = &m_ownSelected;
    int32_t m_hover = -1;
    YValue* m_value = nullptr;
    std::unique_ptr<YValue> m_ownedValue;
    uint8_t m_flags = 0;
};
