#pragma once
// YProgressWindow: the window of a long operation that runs on the GUI thread. It shows up to four
// nested levels (a text line and a bar each), the elapsed, estimated and remaining time, and a
// Cancel button. Progress calls repaint the window and run the pending messages at most every
// 100 ms of the program clock, so the window stays alive; after a confirmed Cancel they throw
// "Processing has been cancelled." while the cancel check is on. GUI thread only.
#include "ui/YControl.h"

#include <array>
#include <cstdint>
#include <optional>

class YButton;
class YContentDataRef;
class YProgressBar;
class YStatic;

class YProgressWindow : public YControl {
public:
    static constexpr int kMaxLevels = 4;
    static constexpr int64_t kRefreshMilliseconds = 100;
    static constexpr int kStatisticsMilliseconds = 1000;

    // info is shown on level 0 (the other levels start empty); every bar spans minimum..maximum
    // and level 0 starts at position. levelCount is clamped to 1..4; an empty caption gives the
    // translated "Wait please...". The window is hidden: show it with ShowAndUpdate.
    YProgressWindow(const YContentDataRef& info, YControl* owner, double minimum, double maximum,
                    double position, bool cancelButton, int levelCount, const YString& caption);
    ~YProgressWindow() override;

    // Starts the statistics timer and recomputes the bars and the statistics.
    void OnSizeChanged() override;
    // The statistics tick: the elapsed time keeps counting between progress calls.
    void OnTimer() override;
    // Update without the 100 ms limit: repaints at once and runs the pending messages.
    void Refresh() override;

    // Every progress call below first throws when a confirmed cancel is checked. Level indexes
    // outside 0..3 and positions, ranges or deltas that are not finite numbers are ignored.

    // Replaces a level's text, repaints at once and runs the pending messages.
    void SetInfo(const YContentDataRef& content, int level);
    // Level 0 restarts the statistics clock; the level's position is kept inside the range.
    void SetRange(double minimum, double maximum, int level);
    // Clamped into the level's bar; deeper levels restart at their minimum. Landing on the
    // minimum restarts the statistics clock; a position that does not change refreshes nothing.
    void SetPosition(double position, int level);
    void AddToPosition(double delta, int level);
    // Recomputes the bars (each level's bar advanced by the fraction of the level below it) and
    // the statistics, then repaints and runs the pending messages unless that was done less than
    // 100 ms ago.
    void Update();
    // Update, then the time estimate counts only the progress made from here on.
    void UpdateAndSetBase();
    void CheckCancelled();

    // These neither check for a cancel nor pump.
    void SetLevelCount(int count);
    int GetLevelCount() const;
    void ShowCancelButton(bool visible);
    void UpdateStatistics();
    // Shown beside the statistics; an empty text clears it.
    void SetCustomStatistics(const YString& text);
    // Whether the user confirmed Cancel.
    bool IsCancelRequested() const;
    // On at creation. Off, a confirmed cancel is only reported by IsCancelRequested.
    void SetCancelCheck(bool enabled);
    bool IsCancelCheckOn() const;

    double GetPosition(int level) const;
    // Null outside 0..3.
    YProgressBar* GetBar(int level) const noexcept;
    YStatic* GetInfoControl(int level) const noexcept;
    YButton* GetCancelButton() const noexcept { return m_cancelButton; }
    YStatic* GetStatisticsControl() const noexcept { return m_statistics; }
    YStatic* GetCustomStatisticsControl() const noexcept { return m_customStatistics; }

private:
    static constexpr uint8_t kCancelCheck = 1, kStatistics = 2;

    static void OnCancelClick(YEventTarget* target, const YOnClickParams* params);
    // Asks whether to cancel; Yes sets the cancelled flag.
    void OnCancel();
    void RestartClock();
    // The bars from the deepest shown level up.
    void ComputeBars();
    // Repaint and pump; held back while the last one is less than 100 ms ago unless forced.
    void RefreshWindow(bool force);
    static bool ValidLevel(int level) noexcept { return level >= 0 && level < kMaxLevels; }

    int m_levelCount = 1;
    std::array<YProgressBar*, kMaxLevels> m_bars{};
    std::array<YStatic*, kMaxLevels> m_infos{};
    YButton* m_cancelButton = nullptr;
    YControl* m_statisticsContainer = nullptr;
    YStatic* m_statistics = nullptr;
    YStatic* m_customStatistics = nullptr;
    int64_t m_startTime = 0;  // seconds from the start of year 1, local time
    double m_baseFraction = 0.0;
    std::array<double, kMaxLevels> m_weights{1.0, 1.0, 1.0, 1.0};
    std::array<double, kMaxLevels> m_positions{};
    bool m_cancelled = false;
    uint8_t m_flags = 0;
    YString m_customText;
    std::optional<int64_t> m_lastRefresh;  // program clock; none before the first refresh
};
