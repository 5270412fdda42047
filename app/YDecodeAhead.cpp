#include "app/YDecodeAhead.h"

#include "app/YDecodeAheadTimeline.h"

#include "core/YString.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/streams/YBZIPBlocks.h"
#include "io/streams/YStdFileStream.h"
#include "io/xml/YXMLItem.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

enum class Kind {
    Walk,   // read by the walk itself
    Whole,  // decoded whole by one worker
    Split,  // cut at its blocks, the pieces decoded by all workers
};

struct Piece {
    bool done = false;
    bool ok = false;
    bool taken = false;  // consumed or skipped by the walk: released as soon as it is done
    uint32_t crc = 0;
    int64_t reserved = 0;
    std::vector<uint8_t> data;
};

struct Entry {
    YXMLItem* element = nullptr;
    int64_t start = 0;
    int64_t size = 0;
    int64_t storedEnd = 0;
    Kind kind = Kind::Walk;
    bool dropped = false;

    // Whole: written by its worker until done is set.
    bool done = false;
    int64_t reserved = 0;
    std::vector<uint8_t> data;
    std::exception_ptr openError, readError, finishError;

    // Split: cuts as the scan publishes them.
    bool scanStarted = false;
    bool scanDone = false;
    bool splittable = false;
    int level = 0;
    std::vector<int64_t> cuts;
    int64_t endBit = 0;
    uint32_t storedCRC = 0;
    int dispatched = 0;
    std::deque<Piece> pieces;  // [i] is piece i once dispatched
};

// Every "filestart" in the library's index: an entry's stored bytes end where the next begins.
void CollectStarts(YXMLItem& item, std::vector<int64_t>& starts)
{
    if (item.HasAttribute("filestart"))
        starts.push_back(item.GetAttribute("filestart", "").ToInt64());
    for (YXMLItem* child : item.GetChildren())
        CollectStarts(*child, starts);
}

} // namespace

struct YDecodeAhead::State {
    State(YLargeResourceLibrary& library, const Options& options)
        : library(library), options(options), path(library.GetFileStream().GetPath())
    {
    }

    YLargeResourceLibrary& library;
    const Options options;
    const YString path;
    std::vector<Entry> entries;  // never resized once the workers run

    std::mutex mutex;
    std::condition_variable changed;
    size_t next = 0;   // the first entry not fully handed to workers
    size_t taken = 0;  // the first entry the walk has not taken
    int64_t reserved = 0;
    int64_t peak = 0;
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;

    // Nothing held always fits, so the entry the walk waits for can always start.
    bool Fits(int64_t bytes) const { return reserved == 0 || reserved + bytes <= options.memoryBound; }
    void Reserve(int64_t bytes)
    {
        reserved += bytes;
        peak = std::max(peak, reserved);
    }
    void ReleaseWhole(Entry& entry)
    {
        reserved -= entry.reserved;
        entry.reserved = 0;
        std::vector<uint8_t>().swap(entry.data);
        changed.notify_all();
    }
    void ReleasePiece(Piece& piece)
    {
        reserved -= piece.reserved;
        piece.reserved = 0;
        std::vector<uint8_t>().swap(piece.data);
        changed.notify_all();
    }
    void Drop(Entry& entry)
    {
        entry.dropped = true;
        if (entry.kind == Kind::Whole && entry.done)
            ReleaseWhole(entry);
        for (Piece& piece : entry.pieces) {
            piece.taken = true;
            if (piece.done)
                ReleasePiece(piece);
        }
    }
    static int KnownPieces(const Entry& entry)
    {
        if (entry.scanDone && entry.splittable)
            return int(entry.cuts.size());
        return std::max(0, int(entry.cuts.size()) - 1);
    }
    // Bits of pieces [first, first + count) once known; false when they never will be.
    bool WaitBounds(std::unique_lock<std::mutex>& lock, Entry& entry, size_t first, size_t count,
                    int64_t& startBit, int64_t& endBit)
    {
        changed.wait(lock, [&] { return entry.scanDone || first + count < entry.cuts.size(); });
        if (first + count < entry.cuts.size()) {
            startBit = entry.cuts[first];
            endBit = entry.cuts[first + count];
            return true;
        }
        if (entry.splittable && first + count == entry.cuts.size()) {
            startBit = entry.cuts[first];
            endBit = entry.endBit;
            return true;
        }
        return false;
    }

#ifdef Y_DECODE_TIMELINE
    // An entry the walk reads itself lasts until it takes the next one.
    int walkOwnEntry = -1;
    int64_t walkOwnBegin = 0;
    void EndWalkOwn()
    {
        if (walkOwnEntry >= 0)
            YDecodeTimelineRecord(YTimelineKind::WalkOwn, walkOwnEntry, -1, walkOwnBegin);
        walkOwnEntry = -1;
    }
#endif

    void Work(int index);
    int IndexOf(const Entry& entry) const { return int(&entry - entries.data()); }
    void DecodeWhole(Entry& entry);
    void Scan(Entry& entry);
};

void YDecodeAhead::State::Work(int index)
{
    Y_TIMELINE_THREAD(index + 1);
    (void)index;
    std::unique_lock<std::mutex> lock(mutex);
    while (!stop) {
        if (next >= entries.size())
            return;
        Entry& entry = entries[next];
        if (entry.dropped || entry.kind == Kind::Walk) {
            ++next;
            continue;
        }
        if (entry.kind == Kind::Whole) {
            if (!Fits(entry.size)) {
                Y_TIMELINE_SCOPE(WaitRoom, next, -1);
                changed.wait(lock);
                continue;
            }
            entry.reserved = entry.size;
            Reserve(entry.size);
            ++next;
            lock.unlock();
            {
                Y_TIMELINE_SCOPE(DecodeWhole, IndexOf(entry), -1);
                DecodeWhole(entry);
            }
            lock.lock();
            entry.done = true;
            if (entry.dropped)
                ReleaseWhole(entry);
            changed.notify_all();
            continue;
        }
        if (!entry.scanStarted) {
            entry.scanStarted = true;
            lock.unlock();
            {
                Y_TIMELINE_SCOPE(Scan, IndexOf(entry), -1);
                Scan(entry);
            }
            lock.lock();
            continue;
        }
        if (entry.dispatched < KnownPieces(entry)) {
            // A block unpacks to about its level's size, more where it holds runs; room for twice
            // that is held while it decodes, the true size once known. A piece that unpacks to
            // more is left to the walk, so that runs cannot carry the held bytes past the bound.
            const int64_t estimate = int64_t(entry.level) * 200000;
            if (!Fits(estimate)) {
                Y_TIMELINE_SCOPE(WaitRoom, next, entry.dispatched);
                changed.wait(lock);
                continue;
            }
            Reserve(estimate);
            const size_t index = size_t(entry.dispatched++);
            entry.pieces.emplace_back();
            entry.pieces[index].reserved = estimate;
            int64_t startBit = 0, endBit = 0;
            WaitBounds(lock, entry, index, 1, startBit, endBit);
            const int level = entry.level;
            const int64_t origin = entry.start;
            const size_t limit = size_t(std::min(entry.size, estimate));
            lock.unlock();
            std::vector<uint8_t> data;
            uint32_t crc = 0;
            bool ok = false;
            try {
                Y_TIMELINE_SCOPE(DecodePiece, IndexOf(entry), index);
                YStdFileStream file(path, Y_FILE_READ);
                ok = YBZIPBlocks::DecodeRange(file, origin, level, startBit, endBit, data, limit,
                                              crc);
            } catch (...) {
                ok = false;  // the walk decodes it again and meets the failure itself
            }
            lock.lock();
            Piece& piece = entry.pieces[index];
            reserved += int64_t(data.size()) - piece.reserved;
            peak = std::max(peak, reserved);
            piece.reserved = int64_t(data.size());
            piece.data = std::move(data);
            piece.ok = ok;
            piece.crc = crc;
            piece.done = true;
            if (piece.taken || entry.dropped)
                ReleasePiece(piece);
            changed.notify_all();
            continue;
        }
        if (entry.scanDone) {
            ++next;
            continue;
        }
        Y_TIMELINE_SCOPE(WaitCuts, next, -1);
        changed.wait(lock);  // another worker is still finding the cuts
    }
}

void YDecodeAhead::State::DecodeWhole(Entry& entry)
{
    // Read as the walk reads an entry it opens itself, piece by piece, so that a failure lands
    // after the same bytes.
    std::unique_ptr<YLargeResourceLibraryStream> stream;
    try {
        stream = library.OpenEntryAt(entry.start, entry.size, true);
    } catch (...) {
        entry.openError = std::current_exception();
        return;
    }
    std::vector<uint8_t>& data = entry.data;
    size_t at = 0;
    try {
        for (;;) {
            if (stop)
                return;
            const int64_t left = entry.size - int64_t(at);
            const int count = int(std::min<int64_t>(options.chunkSize, std::max<int64_t>(left, 0)));
            if (count == 0)
                break;
            if (data.capacity() < at + size_t(count))
                data.reserve(std::min<size_t>(size_t(entry.size), std::max(2 * data.capacity(), at + size_t(count))));
            data.resize(at + size_t(count));
            const int got = stream->Read(data.data() + at, count);
            at += size_t(std::max(got, 0));
            data.resize(at);
            if (got <= 0)
                break;
        }
    } catch (...) {
        data.resize(at);
        entry.readError = std::current_exception();
        return;
    }
    try {
        stream->Finish();
    } catch (...) {
        entry.finishError = std::current_exception();
    }
}

void YDecodeAhead::State::Scan(Entry& entry)
{
    YBZIPBlockScanner scanner;
    YBZIPBlocks blocks;
    bool sound = true;
    size_t published = 0;
    try {
        YStdFileStream file(path, Y_FILE_READ);
        file.Seek(entry.start, Y_SEEK_BEGIN);
        std::vector<uint8_t> buffer(size_t(1) << 20);
        int64_t left = entry.storedEnd - entry.start;
        while (left > 0 && sound) {
            if (stop)
                return;
            const int count = file.Read(buffer.data(), int(std::min<int64_t>(left, int64_t(buffer.size()))));
            if (count <= 0)
                break;
            scanner.Feed(buffer.data(), size_t(count));
            left -= count;
            const std::vector<int64_t>& starts = scanner.GetBlockStarts();
            if (starts.size() > published) {
                std::lock_guard<std::mutex> guard(mutex);
                if (entry.dropped)
                    sound = false;
                for (; published < starts.size() && sound; ++published) {
                    // The first block follows the header at once; anything else is no stream
                    // this can cut.
                    if (entry.cuts.empty() && starts[published] != 32)
                        sound = false;
                    else
                        entry.cuts.push_back(starts[published]);
                }
                entry.level = scanner.GetLevel();
                changed.notify_all();
            }
        }
        sound = sound && left == 0 && blocks.Plan(scanner)
                && size_t(blocks.GetPieceCount()) == published;
    } catch (...) {
        sound = false;
    }
    std::lock_guard<std::mutex> guard(mutex);
    // The cuts published while scanning must be those of the whole stream.
    for (int i = 0; sound && i < blocks.GetPieceCount(); ++i)
        sound = blocks.GetStartBit(i) == entry.cuts[size_t(i)];
    entry.splittable = sound;
    if (sound) {
        entry.level = blocks.GetLevel();
        entry.storedCRC = blocks.GetStoredCRC();
        if (blocks.GetPieceCount() > 0)
            entry.endBit = blocks.GetEndBit(blocks.GetPieceCount() - 1, 1);
    }
    entry.scanDone = true;
    changed.notify_all();
}

// ---------------------------------------------------------------- sources

class YDecodeAhead::WholeSource : public YEntrySource {
public:
    WholeSource(State& state, Entry& entry) : m_state(state), m_entry(entry) {}
    ~WholeSource() override
    {
        std::lock_guard<std::mutex> guard(m_state.mutex);
        m_state.ReleaseWhole(m_entry);
    }
    int64_t GetSize() override { return m_entry.size; }
    int Read(uint8_t* buffer, int count) override
    {
        const std::vector<uint8_t>& data = m_entry.data;
        if (m_at == data.size()) {
            if (m_entry.readError && count > 0)
                std::rethrow_exception(m_entry.readError);
            return 0;
        }
        const size_t n = std::min(size_t(std::max(count, 0)), data.size() - m_at);
        std::memcpy(buffer, data.data() + m_at, n);
        m_at += n;
        return int(n);
    }
    void Finish() override
    {
        if (m_entry.finishError)
            std::rethrow_exception(m_entry.finishError);
    }

private:
    State& m_state;
    Entry& m_entry;
    size_t m_at = 0;
};

class YDecodeAhead::SplitSource : public YEntrySource {
public:
    SplitSource(State& state, Entry& entry) : m_state(state), m_entry(entry) {}
    ~SplitSource() override
    {
        std::lock_guard<std::mutex> guard(m_state.mutex);
        m_state.Drop(m_entry);
    }
    int64_t GetSize() override { return m_entry.size; }

    int Read(uint8_t* buffer, int count) override
    {
        const int want = int(std::min<int64_t>(std::max(count, 0), m_entry.size - m_delivered));
        int filled = 0;
        while (filled < want) {
            if (m_fallback) {
                Y_TIMELINE_SCOPE(WalkDecode, m_state.IndexOf(m_entry), -1);
                filled += m_fallback->Read(buffer + filled, want - filled);
                continue;
            }
            if (m_at < m_current.size()) {
                const size_t n = std::min(size_t(want - filled), m_current.size() - m_at);
                std::memcpy(buffer + filled, m_current.data() + m_at, n);
                m_at += n;
                filled += int(n);
                continue;
            }
            if (!NextPiece())
                Fallback(m_delivered + filled);
        }
        // The read that ends the entry also meets the stream's end when the walk reads it
        // itself: an end that does not check out fails here, as it would there.
        if (!m_fallback && want > 0 && m_delivered + want == m_entry.size && !SoundEnd()) {
            Fallback(m_delivered);
            filled = m_fallback->Read(buffer, want);
        }
        m_delivered += filled;
        return filled;
    }

    void Finish() override
    {
        if (!m_fallback && (m_delivered < m_entry.size || !SoundEnd()))
            Fallback(m_delivered);
        if (m_fallback)
            m_fallback->Finish();
    }

private:
    // Once the pieces delivered the entry's last byte: they end there, they form the whole
    // stream, and their CRCs combine to its stored one. Anything else is judged by reading the
    // stream as the walk does.
    bool SoundEnd()
    {
        if (!m_endChecked) {
            m_endChecked = true;
            const bool more = m_at < m_current.size() || NextPiece();
            m_soundEnd = !more && m_entry.splittable && m_combined == m_entry.storedCRC;
        }
        return m_soundEnd;
    }

    // The next piece's bytes into m_current; false at the end of the pieces or at a piece that
    // no merge with its followers decodes.
    bool NextPiece()
    {
        std::unique_lock<std::mutex> lock(m_state.mutex);
        const size_t index = m_next;
        {
            Y_TIMELINE_SCOPE(WaitPiece, m_state.IndexOf(m_entry), index);
            m_state.changed.wait(lock, [&] {
                return (index < m_entry.pieces.size() && m_entry.pieces[index].done)
                       || (m_entry.scanDone && int(index) >= State::KnownPieces(m_entry));
            });
        }
        if (index >= m_entry.pieces.size())
            return false;
        Piece& piece = m_entry.pieces[index];
        m_current = std::move(piece.data);
        m_at = 0;
        const bool ok = piece.ok;
        uint32_t crc = piece.crc;
        piece.taken = true;
        m_state.ReleasePiece(piece);
        ++m_next;
        if (!ok && !Merge(lock, index, crc))
            return false;
        m_combined = YBZIPCombineCRC(m_combined, crc);
        return true;
    }

    // A piece a worker gave up on unpacks to more than it may hold, or was cut at a false match:
    // decoded here alone, then together with the pieces after it until it decodes; those are
    // then skipped.
    bool Merge(std::unique_lock<std::mutex>& lock, size_t first, uint32_t& crc)
    {
        for (size_t count = 1;; ++count) {
            int64_t startBit = 0, endBit = 0;
            if (!m_state.WaitBounds(lock, m_entry, first, count, startBit, endBit))
                return false;
            const int level = m_entry.level;
            lock.unlock();
            m_current.clear();
            bool ok = false;
            try {
                Y_TIMELINE_SCOPE(WalkDecode, m_state.IndexOf(m_entry), first);
                YStdFileStream file(m_state.path, Y_FILE_READ);
                ok = YBZIPBlocks::DecodeRange(file, m_entry.start, level, startBit, endBit,
                                              m_current, size_t(m_entry.size), crc);
            } catch (...) {
            }
            lock.lock();
            if (!ok)
                continue;
            // The merged pieces are not handed out again; those still to come are skipped.
            const size_t end = first + count;
            while (m_entry.pieces.size() < end) {
                m_entry.pieces.emplace_back();
                m_entry.pieces.back().done = true;
            }
            m_entry.dispatched = std::max(m_entry.dispatched, int(end));
            for (size_t i = first + 1; i < end; ++i) {
                m_entry.pieces[i].taken = true;
                if (m_entry.pieces[i].done)
                    m_state.ReleasePiece(m_entry.pieces[i]);
            }
            m_next = end;
            return true;
        }
    }

    // Reads the rest from the library as the walk would, after the bytes already delivered.
    void Fallback(int64_t skip)
    {
        m_fallback = m_state.library.OpenEntryAt(m_entry.start, m_entry.size, true);
        std::vector<uint8_t> scratch(size_t(std::min<int64_t>(std::max<int64_t>(skip, 1), m_state.options.chunkSize)));
        while (skip > 0) {
            const int got = m_fallback->Read(scratch.data(), int(std::min<int64_t>(skip, int64_t(scratch.size()))));
            if (got <= 0)
                break;
            skip -= got;
        }
        m_current.clear();
        m_at = 0;
    }

    State& m_state;
    Entry& m_entry;
    size_t m_next = 0;
    std::vector<uint8_t> m_current;
    size_t m_at = 0;
    int64_t m_delivered = 0;
    uint32_t m_combined = 0;
    bool m_endChecked = false;
    bool m_soundEnd = false;
    std::unique_ptr<YLargeResourceLibraryStream> m_fallback;
};

// ---------------------------------------------------------------- YDecodeAhead

YDecodeAhead::YDecodeAhead(YLargeResourceLibrary& library, const std::vector<YXMLItem*>& plan,
                           const Options& options)
    : m_state(std::make_unique<State>(library, options))
{
    std::vector<int64_t> starts;
    CollectStarts(library, starts);
    std::sort(starts.begin(), starts.end());
    m_state->entries.resize(plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        Entry& entry = m_state->entries[i];
        entry.element = plan[i];
        try {
            library.GetEntryRange(plan[i], entry.start, entry.size);
        } catch (const std::exception&) {
            continue;  // the walk opens it and reports why it cannot
        }
        auto after = std::upper_bound(starts.begin(), starts.end(), entry.start);
        entry.storedEnd = after != starts.end() ? *after : library.GetEntriesEnd();
        // Decoding time follows the unpacked size: a well-compressed entry is split as well.
        const int64_t stored = entry.storedEnd - entry.start;
        if (library.IsBZip2() && std::max(stored, entry.size) > options.splitThreshold)
            entry.kind = Kind::Split;
        else if (entry.size <= options.memoryBound)
            entry.kind = Kind::Whole;
    }
    try {
        for (int i = 0; i < std::max(1, options.threads); ++i)
            m_state->workers.emplace_back([state = m_state.get(), i] { state->Work(i); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for still work; with none the walk decodes everything.
        if (m_state->workers.empty())
            m_state->entries.clear();
    }
}

YDecodeAhead::~YDecodeAhead()
{
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        m_state->stop = true;
        m_state->changed.notify_all();
    }
    for (std::thread& worker : m_state->workers)
        worker.join();
#ifdef Y_DECODE_TIMELINE
    m_state->EndWalkOwn();
#endif
}

std::unique_ptr<YEntrySource> YDecodeAhead::Take(YXMLItem* element)
{
    State& state = *m_state;
    std::unique_lock<std::mutex> lock(state.mutex);
#ifdef Y_DECODE_TIMELINE
    state.EndWalkOwn();
#endif
    size_t index = state.taken;
    while (index < state.entries.size() && state.entries[index].element != element)
        ++index;
    if (index == state.entries.size())
        return nullptr;
    for (size_t i = state.taken; i < index; ++i)
        state.Drop(state.entries[i]);
    state.taken = index + 1;
    Entry& entry = state.entries[index];
    switch (entry.kind) {
    case Kind::Walk:
#ifdef Y_DECODE_TIMELINE
        state.walkOwnEntry = int(index);
        state.walkOwnBegin = YDecodeTimelineNow();
#endif
        return nullptr;
    case Kind::Whole: {
        Y_TIMELINE_SCOPE(WaitEntry, index, -1);
        state.changed.wait(lock, [&] { return entry.done; });
    }
        if (entry.openError) {
            state.ReleaseWhole(entry);
            std::rethrow_exception(entry.openError);
        }
        return std::make_unique<WholeSource>(state, entry);
    case Kind::Split:
        break;
    }
    return std::make_unique<SplitSource>(state, entry);
}

int64_t YDecodeAhead::GetPeakHeld() const
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return m_state->peak;
}
