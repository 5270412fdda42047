/*
 * Turns the progress numbers of a working caller into bars, times and repaints. SetRange and
 * SetPosition check for a confirmed cancel, change m_positions under the write lock, release it
 * and call Update, which computes the bars, derives the times from bar 0 and then repaints and
 * pumps messages at a limited rate. A click on Cancel arrives through that pump and only sets
 * m_cancelled, so the exception comes from a later progress call and not from the click handler.
 * m_positions keeps the plain position of each level, while the bars also carry the fraction of
 * the levels below.
 */
#include "lists/dialogs/YProgressWindow.h"

#include "controls/YButton.h"
#include "controls/YProgressBar.h"
#include "controls/YStatic.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "lists/dialogs/YMessageDialog.h"
#include "platform/YPlatformClock.h"
#include "ui/YControlContent.h"
#include "ui/YLayoutCorner.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindow.h"

#include <cmath>
#include <cstdlib>

namespace {

// Counts whole seconds of the wall clock, which can be set back or forward; RefreshWindow measures
// its interval with YPlatformMilliseconds instead.
int64_t NowSeconds()
{
    return YDateTime::NowLocal().ToSeconds();
}

// Into [minimum, maximum]; a reversed range gives its minimum.
double ClampInto(double x, double minimum, double maximum)
{
    // The minimum is tested last so that it wins: 5 in the reversed range 10..0 first becomes 0
    // and then 10. A NaN would pass both tests unchanged, so SetRange and SetPosition reject it
    // beforehand.
    if (x > maximum)
        x = maximum;
    if (x < minimum)
        x = minimum;
    return x;
}

} // namespace

YProgressWindow::YProgressWindow(const YContentDataRef& info, YControl* owner, double minimum,
                                 double maximum, double position, bool cancelButton,
                                 int levelCount, const YString& caption)
    : YControl(nullptr, YString())
{
    // While no flag is set, UpdateStatistics returns at once, before it uses the statistics
    // controls that are created further down.
    m_flags = 0;
    SetShowHelp(kCaptionMinimize);
    // A range or start that is no number would reach the bars and the statistics.
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) {
        minimum = 0.0;
        maximum = 1.0;
    }
    if (!std::isfinite(position))
        position = minimum;
    m_positions[0] = position;

    const YString title = caption.IsEmpty() ? YTranslate("Wait please...") : caption;
    CreateWindow(owner, title, true, {0, 0}, {1, 1}, 0);
    SetFlag(YControlFlag::ResizableH, false);
    SetFlag(YControlFlag::ResizableV, false);
    SetFlag(YControlFlag::CloseOnEscape, false);
    SetFlag(YControlFlag::AutoSaveState, false);
    SetFlag(YControlFlag::AutoDetectMinimalSize, true);
    SetFlag(YControlFlag::AdaptivePassDone, false);
    SetFlag(YControlFlag::DragOnAreasOnly, true);
    SetFlag(YControlFlag::HasHeader, true);
    SetCaptionType(YCaptionType::None);

    auto* top = new YLayoutTop(this);
    auto* header = new YPanelGradientBlack(this, "gradient", YContentDataRef(title, kSingleLineText),
                                           true);
    header->SetFont(int(YStdFont::Large3));
    top->AddControlNoSpace(header);

    new YLayoutOccupyBorder(this, 8, 8, 8, 8);

    auto* buttonRow = new YLayoutBottom(this);
    m_cancelButton = new YButton(
        this, "cancel",
        YContentDataRef(YTranslate("Cancel"), YStdIcon::Cancel, YContentData::kIconLeft), this,
        &YProgressWindow::OnCancelClick);
    buttonRow->AddControlNoSpace(m_cancelButton);
    m_cancelButton->SetVisible(cancelButton);

    auto* statisticsRow = new YLayoutBottom(this);
    m_statisticsContainer = new YPanel(this, "StatisticsContainer", false);
    statisticsRow->AddControlNoSpace(m_statisticsContainer);
    auto* imageColumn = new YLayoutLeft(m_statisticsContainer);
    auto* image = new YStatic(m_statisticsContainer, "image",
                              YContentDataRef(YStdBitmap::Notice, 0), false);
    imageColumn->AddControlNoSpace(image);
    auto* texts = new YLayoutHorizontal(m_statisticsContainer);
    m_statistics = new YStatic(m_statisticsContainer, "Statistics",
                               YContentDataRef(YString(), kSingleLineText), true);
    m_statistics->SetMinimalClientSizeField({250, m_statistics->GetMinimalClientSizeField().height});
    texts->AddControlNoSpace(m_statistics);
    m_customStatistics = new YStatic(m_statisticsContainer, "CustomStatistics",
                                     YContentDataRef(YString(), kSingleLineText), true);
    texts->AddControlNoSpace(m_customStatistics);

    auto* levels = new YLayoutVertical(this);
    // All four levels get their controls whatever levelCount is. SetLevelCount only shows or hides
    // them, so the count can change later and indexes 0..3 stay valid for hidden levels.
    for (int level = 0; level < kMaxLevels; ++level) {
        auto* text = new YStatic(this, "info",
                                 level == 0 ? info : YContentDataRef(YString(), kSingleLineText),
                                 true);
        text->SetLayoutRatio(100, 100);
        text->SetLayoutBorder(10, 10);
        text->SetMinimalClientSizeField({text->GetMinimalClientSizeField().width, 40});
        levels->AddControlNoSpace(text);
        auto* bar = new YProgressBar(this, "progress", minimum, maximum);
        bar->SetLayoutBorder(3, 3);
        bar->SetValue(m_positions[size_t(level)]);
        levels->AddControlNoSpace(bar);
        m_infos[size_t(level)] = text;
        m_bars[size_t(level)] = bar;
    }

    SetLevelCount(levelCount);
    m_flags = kCancelCheck | kStatistics;
    m_statisticsContainer->SetVisible(true);
    // Must be set before the UpdateStatistics below: from the initial 0 the elapsed time would run
    // from the start of year 1.
    m_startTime = NowSeconds();
    // The first layout makes room for all three lines.
    UpdateStatistics();
}

YProgressWindow::~YProgressWindow()
{
    m_customText = YString();
}

// ---- levels and buttons ----

void YProgressWindow::SetLevelCount(int count)
{
    auto guard = WriteLock();
    m_levelCount = count < 1 ? 1 : count > kMaxLevels ? kMaxLevels : count;
    for (int level = 0; level < kMaxLevels; ++level) {
        const bool shown = level < m_levelCount;
        m_infos[size_t(level)]->SetVisible(shown);
        m_bars[size_t(level)]->SetVisible(shown);
    }
    UpdateLayout();
}

int YProgressWindow::GetLevelCount() const
{
    auto guard = ReadLock();
    return m_levelCount;
}

void YProgressWindow::ShowCancelButton(bool visible)
{
    m_cancelButton->SetVisible(visible);
}

YProgressBar* YProgressWindow::GetBar(int level) const noexcept
{
    return ValidLevel(level) ? m_bars[size_t(level)] : nullptr;
}

YStatic* YProgressWindow::GetInfoControl(int level) const noexcept
{
    return ValidLevel(level) ? m_infos[size_t(level)] : nullptr;
}

double YProgressWindow::GetPosition(int level) const
{
    auto guard = ReadLock();
    return ValidLevel(level) ? m_positions[size_t(level)] : 0.0;
}

// ---- cancel ----

void YProgressWindow::OnCancelClick(YEventTarget* target, const YOnClickParams*)
{
    static_cast<YProgressWindow*>(target)->OnCancel();
}

void YProgressWindow::OnCancel()
{
    YContentDataRef question(YTranslate("Are you sure you want to cancel the operation?"),
                             kSingleLineText);
    // "No" is the default answer. The lock is taken only after the box has closed, so it is not
    // held while the person decides. Nothing in this class clears the flag again, so with the
    // check on, later checked calls throw as well.
    if (YAskQuestion(question, this, false, YString())) {
        auto guard = WriteLock();
        m_cancelled = true;
    }
}

void YProgressWindow::CheckCancelled()
{
    // The result is copied out so that the translation and the throw run without the lock.
    bool cancelled;
    {
        auto guard = ReadLock();
        cancelled = m_cancelled && (m_flags & kCancelCheck);
    }
    if (cancelled)
        throw YException(YString(), YTranslate("Processing has been cancelled."), Y_ERROR_GENERAL);
}

bool YProgressWindow::IsCancelRequested() const
{
    auto guard = ReadLock();
    return m_cancelled;
}

void YProgressWindow::SetCancelCheck(bool enabled)
{
    auto guard = WriteLock();
    m_flags = enabled ? uint8_t(m_flags | kCancelCheck) : uint8_t(m_flags & ~kCancelCheck);
}

bool YProgressWindow::IsCancelCheckOn() const
{
    auto guard = ReadLock();
    return (m_flags & kCancelCheck) != 0;
}

// ---- progress ----

void YProgressWindow::SetInfo(const YContentDataRef& content, int level)
{
    CheckCancelled();
    if (!ValidLevel(level))
        return;
    m_infos[size_t(level)]->SetContent(content);
    // This does not go through RefreshWindow, so it pumps on each call and leaves the time of the
    // last refresh as it was.
    UpdateWindow();
    ProcessPendingMessages();
}

// Runs with the write lock already held by SetRange or SetPosition.
void YProgressWindow::RestartClock()
{
    if (m_flags & kStatistics)
        m_startTime = NowSeconds();
}

void YProgressWindow::SetRange(double minimum, double maximum, int level)
{
    CheckCancelled();
    if (!ValidLevel(level) || !std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    {
        auto guard = WriteLock();
        if (level == 0)
            RestartClock();
        double& position = m_positions[size_t(level)];
        // A smaller range pulls the position in: 80 under a new range 0..50 becomes 50. Deeper
        // levels keep their positions here, unlike in SetPosition.
        position = ClampInto(position, minimum, maximum);
        m_bars[size_t(level)]->SetRange(minimum, maximum, position);
    }
    Update();
}

void YProgressWindow::SetPosition(double position, int level)
{
    CheckCancelled();
    if (!ValidLevel(level) || !std::isfinite(position))
        return;
    {
        auto guard = WriteLock();
        YProgressBar* bar = m_bars[size_t(level)];
        const double x = ClampInto(position, bar->GetMinimum(), bar->GetMaximum());
        // Stands before the test for an unchanged position, so setting the minimum again restarts
        // the clock too, on whichever level it happens.
        if (x == bar->GetMinimum())
            RestartClock();
        if (std::fabs(m_positions[size_t(level)] - x) < 1e-50)
            return;
        m_positions[size_t(level)] = x;
        // A finished deeper level has already moved this bar by one unit, so it must start over
        // when the unit is counted here. With level 0 at 3 and level 1 full, bar 0 shows 4;
        // setting level 0 to 4 empties level 1 and bar 0 still shows 4 instead of jumping to 5.
        for (int deeper = level + 1; deeper < m_levelCount; ++deeper)
            m_positions[size_t(deeper)] = m_bars[size_t(deeper)]->GetMinimum();
    }
    // The lock is released by now, because Update can run pending messages.
    Update();
}

void YProgressWindow::AddToPosition(double delta, int level)
{
    CheckCancelled();
    if (!ValidLevel(level) || !std::isfinite(delta))
        return;
    // SetPosition clamps the sum, so 9 plus 5 in 0..10 gives 10, and it ignores a sum that
    // overflowed to infinity.
    SetPosition(GetPosition(level) + delta, level);
}

// Works upwards because each bar needs the finished fraction of the one below. With level 1 at 2
// of 0..4 the fraction is 0.5; level 0 at 3 of 0..10 then shows 3.5 and passes on 0.35. The
// weights are all 1, so a full deeper level is worth one unit of its parent. Hidden levels are
// left out, and m_positions is not changed.
void YProgressWindow::ComputeBars()
{
    auto guard = WriteLock();
    double fraction = 0.0;
    for (int level = m_levelCount - 1; level >= 0; --level) {
        YProgressBar* bar = m_bars[size_t(level)];
        bar->SetValue(m_positions[size_t(level)] + m_weights[size_t(level)] * fraction);
        fraction = bar->GetNormalizedValue();
    }
}

void YProgressWindow::Update()
{
    CheckCancelled();
    // The bars come first, since UpdateStatistics reads its fraction from bar 0.
    ComputeBars();
    UpdateStatistics();
    RefreshWindow(false);
}

void YProgressWindow::Refresh()
{
    CheckCancelled();
    ComputeBars();
    UpdateStatistics();
    RefreshWindow(true);
}

void YProgressWindow::UpdateAndSetBase()
{
    Update();
    auto guard = WriteLock();
    // Taken from the bar and not from m_positions, so the progress of deeper levels is part of the
    // base.
    m_baseFraction = m_bars[0]->GetNormalizedValue();
}

void YProgressWindow::RefreshWindow(bool force)
{
    // Hidden or not, the pump runs: the caller's work keeps the program answering either way.
    const int64_t now = YPlatformMilliseconds();
    // The first call passes because no time is stored yet. The absolute difference lets a clock
    // that jumped back by 100 ms or more refresh at once instead of holding repaints until it has
    // caught up.
    if (!force && m_lastRefresh && std::llabs(now - *m_lastRefresh) < kRefreshMilliseconds)
        return;
    // Stored before the pump, so an Update made by a handler inside it, such as OnSizeChanged, is
    // held back within the 100 ms instead of pumping again.
    m_lastRefresh = now;
    UpdateWindow();
    ProcessPendingMessages();
}

// ---- statistics ----

void YProgressWindow::UpdateStatistics()
{
    auto guard = WriteLock();
    if (!(m_flags & kStatistics))
        return;
    const double done = m_bars[0]->GetNormalizedValue();
    double fraction = done;
    // Rescales what lies beyond the base to 0..1: with a base of 0.4 and bar 0 at 0.7 the fraction
    // is 0.3 / 0.6 = 0.5. A bar that fell below the base gives 0. A base of 1 would divide by
    // zero, so the plain fraction is kept then.
    if (std::fabs(m_baseFraction - 1.0) >= 1e-50)
        fraction = ClampInto((done - m_baseFraction) / (1.0 - m_baseFraction), 0.0, 1.0);
    // A wall clock set back would show a negative span.
    int64_t elapsed = NowSeconds() - m_startTime;
    if (elapsed < 0)
        elapsed = 0;
    YString estimated, remaining;
    // With almost no progress both times stay empty, which also avoids a division by zero. After
    // 30 seconds at 0.25 the total is 120 and 90 remain. The upper limit keeps the total inside
    // int64_t, where the cast would otherwise be undefined.
    if (fraction > 1e-8) {
        const double total = ClampInto(std::trunc(double(elapsed) / fraction), 0.0, 9.0e18);
        estimated = YFormatDuration(int64_t(total));
        remaining = YFormatDuration(int64_t(total) - elapsed);
    }
    YString text = YFormatter(YTranslate("Elapsed: {0}\nEstimated: {1}\nRemaining: {2}"))
                       .Arg(YFormatDuration(elapsed))
                       .Arg(estimated)
                       .Arg(remaining)
                       .GetText();
    // Three lines: a single-line text would end at the first line feed.
    m_statistics->SetContent(YContentDataRef(text, kMultiLineText));
    if (!m_customText.IsEmpty())
        m_customStatistics->SetContent(YContentDataRef(m_customText, kSingleLineText));
}

void YProgressWindow::SetCustomStatistics(const YString& text)
{
    auto guard = WriteLock();
    m_customText = text;
    // Written even when empty, because UpdateStatistics skips an empty text and would leave the
    // old one on show.
    m_customStatistics->SetContent(YContentDataRef(text, kSingleLineText));
}

// ---- window callbacks ----

void YProgressWindow::OnSizeChanged()
{
    YControl::OnSizeChanged();
    if (m_flags & kStatistics)
        StartTimer(kStatisticsMilliseconds);
    else
        StopTimer();
    // A size arrives from a layout pass or the window system's dispatch, neither of which can
    // unwind the caller's work: a confirmed cancel waits for the next progress call.
    try {
        Update();
        UpdateStatistics();
    } catch (const YException&) {
    }
}

void YProgressWindow::OnTimer()
{
    // Calls only the statistics and not Update, so a tick neither throws for a confirmed cancel
    // nor pumps messages from within a dispatch.
    UpdateStatistics();
}
