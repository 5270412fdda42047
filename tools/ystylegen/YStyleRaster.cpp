/*
 * Draws small RGBA images from text and encodes them as TGA. ParseImages splits each line with a
 * Reader, builds the shape its command describes and hands it to Fill, which counts the covered
 * samples of each pixel and lets Paint blend the colour in. Commands draw onto the latest image in
 * the order of their lines, so later ones cover earlier ones. ParseCursors instead copies pixels
 * straight from rows of characters. Geometry is integer arithmetic in 1/16 pixel, so the output
 * does not depend on floating-point behaviour.
 */
#include "tools/ystylegen/YStyleRaster.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace ystylegen {

namespace {

// Samples per pixel along each axis; the samples sit at odd 1/16 positions, so they never lie
// on a vertex or an edge written in halves or quarters of a pixel.
constexpr int kSamples = 8;
// Limits both sides of images and cursors, which also keeps them within the 16-bit size fields
// that EncodeTGA writes.
constexpr int kMaxSide = 256;

// sin(d) x 4096 for d = 0..90 degrees.
constexpr std::array<int64_t, 91> kSine = {
    0,    71,   143,  214,  286,  357,  428,  499,  570,  641,  711,  782,  852,  921,
    991,  1060, 1129, 1198, 1266, 1334, 1401, 1468, 1534, 1600, 1666, 1731, 1796, 1860,
    1923, 1986, 2048, 2110, 2171, 2231, 2290, 2349, 2408, 2465, 2522, 2578, 2633, 2687,
    2741, 2793, 2845, 2896, 2946, 2996, 3044, 3091, 3138, 3183, 3228, 3271, 3314, 3355,
    3396, 3435, 3474, 3511, 3547, 3582, 3617, 3650, 3681, 3712, 3742, 3770, 3798, 3824,
    3849, 3873, 3896, 3917, 3937, 3956, 3974, 3991, 4006, 4021, 4034, 4046, 4056, 4065,
    4074, 4080, 4086, 4090, 4094, 4095, 4096};

// Folds the angle into the table's first quadrant and restores the sign: 210 degrees reads
// -kSine[30] = -2048, and 300 degrees reads -kSine[60] = -3547.
int64_t Sine(int degrees)
{
    // % keeps the sign of a negative operand, so 360 is added and reduced again: -90 becomes 270.
    int d = ((degrees % 360) + 360) % 360;
    if (d <= 90)
        return kSine[d];
    if (d <= 180)
        return kSine[180 - d];
    if (d <= 270)
        return -kSine[d - 180];
    return -kSine[360 - d];
}

int64_t Cosine(int degrees) { return Sine(degrees + 90); }

// Holds either a position in 1/16 pixel with y pointing down or, in Arc, a direction with y
// pointing up.
struct Point {
    int64_t x = 0;
    int64_t y = 0;
};

// Straight alpha, not premultiplied. With clear set, Paint ignores the four channels and erases
// instead.
struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool clear = false;
};

// One input line split at white space, with its file name and line number for error messages. Word
// 0 is the command; its values are fetched by index and converted on demand.
class Reader {
public:
    Reader(const std::string& file, int line, const std::string& text)
        : m_file(file), m_line(line), m_words(Split(text))
    {
    }

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw GeneratorError(m_file + ":" + std::to_string(m_line) + ": " + what);
    }

    size_t Count() const { return m_words.size(); }
    // The message quotes word 0, so a line without words must not get here; ParseImages skips such
    // lines first.
    const std::string& Word(size_t i) const
    {
        if (i >= m_words.size())
            Fail("'" + m_words[0] + "' needs more values");
        return m_words[i];
    }

    // The limit is tested before each further digit, so the largest result is 1000009 and callers
    // can cast it to int. A leading '+' is refused.
    int64_t Integer(size_t i) const
    {
        const std::string& word = Word(i);
        int64_t value = 0;
        size_t at = word[0] == '-' ? 1 : 0;
        if (at == word.size())
            Fail("'" + word + "' is not a whole number");
        for (; at < word.size(); ++at) {
            if (word[at] < '0' || word[at] > '9' || value > 100000)
                Fail("'" + word + "' is not a whole number");
            value = value * 10 + (word[at] - '0');
        }
        return word[0] == '-' ? -value : value;
    }

    // A decimal in 1/16 units, rounded half away from zero.
    int64_t Fixed(size_t i) const
    {
        const std::string& word = Word(i);
        // The sign is kept apart from the digits, since in "-0.5" the whole part is 0 and could
        // not carry it.
        bool negative = word[0] == '-';
        size_t at = negative ? 1 : 0;
        // The limits in the loop allow at most eight decimals and keep the products below within
        // 64 bits; a ninth decimal is an error, not cut off.
        int64_t whole = 0, fraction = 0, scale = 1;
        bool digits = false, point = false;
        for (; at < word.size(); ++at) {
            char c = word[at];
            if (c == '.' && !point) {
                point = true;
            } else if (c >= '0' && c <= '9' && whole < 100000 && scale < 100000000) {
                digits = true;
                if (point) {
                    fraction = fraction * 10 + (c - '0');
                    scale *= 10;
                } else {
                    whole = whole * 10 + (c - '0');
                }
            } else {
                Fail("'" + word + "' is not a number");
            }
        }
        // Catches words such as "-" and "."; ".5" and "5." both pass.
        if (!digits)
            Fail("'" + word + "' is not a number");
        // Adding half the divisor rounds the fraction: "0.3" gives (3 * 32 + 10) / 20 = 5
        // sixteenths. The sign is applied afterwards, so "-0.3" gives -5.
        int64_t value = whole * kUnit + (fraction * kUnit * 2 + scale) / (scale * 2);
        return negative ? -value : value;
    }

private:
    // Extraction with >> yields no empty words, so Integer and Fixed can read word[0] without a
    // check.
    static std::vector<std::string> Split(const std::string& text)
    {
        std::vector<std::string> words;
        std::istringstream in(text);
        std::string word;
        while (in >> word)
            words.push_back(word);
        return words;
    }

    std::string m_file;
    int m_line;
    std::vector<std::string> m_words;
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads exactly eight hex digits in the order red, green, blue, alpha. colour is written only on
// success.
bool ParseHexColour(const std::string& text, Colour& colour)
{
    if (text.size() != 8)
        return false;
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = uint8_t(high * 16 + low);
    }
    colour = {bytes[0], bytes[1], bytes[2], bytes[3], false};
    return true;
}

// A shape answers whether one sample point lies inside it.
class Shape {
public:
    virtual ~Shape() = default;
    // x and y are in 1/16 pixel from the image's top left corner, with y growing downwards.
    virtual bool Covers(int64_t x, int64_t y) const = 0;
};

int64_t Square(int64_t v) { return v * v; }

// The segment a-b thickened to a half-width, with round ends.
bool NearSegment(Point a, Point b, int64_t half, int64_t x, int64_t y)
{
    int64_t dx = b.x - a.x, dy = b.y - a.y;
    int64_t px = x - a.x, py = y - a.y;
    int64_t length2 = dx * dx + dy * dy;
    // The dot product tells where the sample projects onto the segment: 0 at a, length2 at b.
    // Outside that range the nearest point is an end, which makes the ends round.
    int64_t along = px * dx + py * dy;
    // A segment of zero length ends here as a round dot. Further down its cross product would be 0
    // and every sample would count as covered.
    if (length2 == 0 || along <= 0)
        return px * px + py * py <= half * half;
    if (along >= length2)
        return Square(x - b.x) + Square(y - b.y) <= half * half;
    // |cross| divided by the segment's length is the distance from the line. With a = (0, 0), b =
    // (160, 0) and half = 16, the sample (80, 15) gives 2400^2 = 5760000 <= 256 * 25600 = 6553600
    // and is covered.
    int64_t cross = px * dy - py * dx;
    // cross^2 / length2 <= half^2, kept exact in 128 bits.
    return __int128(cross) * cross <= __int128(half * half) * length2;
}

// An open stroke through the points. All segments form one shape, so a sample near a joint counts
// once and a translucent line does not get darker there.
class Polyline : public Shape {
public:
    Polyline(std::vector<Point> points, int64_t width) : m_points(std::move(points)), m_half(width / 2) {}
    bool Covers(int64_t x, int64_t y) const override
    {
        for (size_t i = 0; i + 1 < m_points.size(); ++i)
            if (NearSegment(m_points[i], m_points[i + 1], m_half, x, y))
                return true;
        return false;
    }

private:
    std::vector<Point> m_points;
    int64_t m_half;
};

class Disc : public Shape {
public:
    Disc(Point centre, int64_t radius) : m_centre(centre), m_radius(radius) {}
    bool Covers(int64_t x, int64_t y) const override
    {
        return Square(x - m_centre.x) + Square(y - m_centre.y) <= Square(m_radius);
    }

private:
    Point m_centre;
    int64_t m_radius;
};

// A circle's stroke, centred on radius. Covers compares squared distances and needs no square
// root.
class Ring : public Shape {
public:
    Ring(Point centre, int64_t radius, int64_t width) : m_centre(centre)
    {
        // The inner radius is held at 0 because Covers squares it, and a negative one would come
        // back as a hole. Radius 8 with width 32 thus becomes a full disc of radius 24.
        m_inner = std::max<int64_t>(radius - width / 2, 0);
        // The outer side takes the odd unit of the width: width 5 reaches 2 inwards and 3
        // outwards.
        m_outer = radius + (width - width / 2);
    }
    bool Covers(int64_t x, int64_t y) const override
    {
        int64_t d = Square(x - m_centre.x) + Square(y - m_centre.y);
        return d >= Square(m_inner) && d <= Square(m_outer);
    }

protected:
    Point m_centre;
    int64_t m_inner;
    int64_t m_outer;
};

// A ring's stroke from one angle counter-clockwise to another, with round ends.
class Arc : public Ring {
public:
    Arc(Point centre, int64_t radius, int64_t width, int from, int to)
        : Ring(centre, radius, width), m_half(width / 2)
    {
        // The counter-clockwise angle from one end to the other, in 1..360: from 300 to 60 gives
        // 120. Equal angles mean the whole circle.
        m_sweep = ((to - from) % 360 + 360) % 360;
        if (m_sweep == 0)
            m_sweep = 360;
        // Directions in mathematical orientation (y up) x 4096.
        m_from = {Cosine(from), Sine(from)};
        m_to = {Cosine(to), Sine(to)};
        // Centres of the round ends, on the middle of the stroke. The sine is subtracted because
        // image y points down: angle 90 lies straight above the centre. Dividing by 4096 removes
        // the table's scale, after the multiplication so that precision is kept.
        m_ends[0] = {centre.x + Cosine(from) * radius / 4096, centre.y - Sine(from) * radius / 4096};
        m_ends[1] = {centre.x + Cosine(to) * radius / 4096, centre.y - Sine(to) * radius / 4096};
    }
    bool Covers(int64_t x, int64_t y) const override
    {
        // The ends reach beyond the angle range, so they are tested before the angle can rule a
        // sample out.
        for (const Point& end : m_ends)
            if (Square(x - end.x) + Square(y - end.y) <= Square(m_half))
                return true;
        if (!Ring::Covers(x, y))
            return false;
        if (m_sweep == 360)
            return true;
        // Turned to y up, to match m_from and m_to.
        Point p{x - m_centre.x, m_centre.y - y};
        // Up to 180 degrees, a sample is inside if it lies counter-clockwise of the start and
        // clockwise of the end.
        if (m_sweep <= 180)
            return Cross(m_from, p) >= 0 && Cross(p, m_to) >= 0;
        // Above 180 degrees those two tests no longer describe the sweep, but the gap is narrower
        // than 180, so the gap is tested instead. For 0 to 270, p = (10, -10) makes both products
        // 40960, lies in the gap and is not covered.
        return !(Cross(m_to, p) > 0 && Cross(p, m_from) > 0);
    }

private:
    // Positive when b lies less than 180 degrees counter-clockwise of a, with y up.
    static int64_t Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

    int64_t m_half;
    int m_sweep;
    Point m_from, m_to;
    Point m_ends[2];
};

class RoundedRect : public Shape {
public:
    RoundedRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t radius)
        : m_x0(x0), m_y0(y0), m_x1(x1), m_y1(y1)
    {
        // The radius is cut to half the shorter side so that opposite corners do not overlap: a
        // box of 64 x 160 units with radius 96 gets 32.
        m_radius = std::clamp<int64_t>(radius, 0, std::min(x1 - x0, y1 - y0) / 2);
    }
    bool Covers(int64_t x, int64_t y) const override
    {
        // Left and top edges belong to the box, right and bottom do not, so two boxes sharing an
        // edge never both cover a sample on it.
        if (x < m_x0 || x >= m_x1 || y < m_y0 || y >= m_y1)
            return false;
        // The nearest point of the box shrunk by the radius. Along the straight sides at most one
        // coordinate differs, by no more than the radius; in a corner this is the distance to the
        // corner circle's centre. With radius 0 the point is the sample itself, so the whole box
        // is covered.
        int64_t cx = std::clamp(x, m_x0 + m_radius, m_x1 - m_radius);
        int64_t cy = std::clamp(y, m_y0 + m_radius, m_y1 - m_radius);
        return Square(x - cx) + Square(y - cy) <= Square(m_radius);
    }

private:
    int64_t m_x0, m_y0, m_x1, m_y1, m_radius;
};

// A border lying wholly inside the given box. The inner radius shrinks by the width, so both
// curves share a centre and the border stays equally thick round the corners; a radius below the
// width gives square inner corners.
class Frame : public Shape {
public:
    Frame(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t radius, int64_t width)
        : m_outer(x0, y0, x1, y1, radius),
          m_inner(x0 + width, y0 + width, x1 - width, y1 - width, std::max<int64_t>(radius - width, 0))
    {
    }
    bool Covers(int64_t x, int64_t y) const override { return m_outer.Covers(x, y) && !m_inner.Covers(x, y); }

private:
    RoundedRect m_outer;
    RoundedRect m_inner;
};

// Filled by the even-odd rule: each edge to the right of the sample flips the answer, so areas
// that overlap twice are left empty.
class Polygon : public Shape {
public:
    explicit Polygon(std::vector<Point> points) : m_points(std::move(points)) {}
    bool Covers(int64_t x, int64_t y) const override
    {
        bool inside = false;
        size_t n = m_points.size();
        // j starts at the last point, which closes the outline without repeating the first point
        // in the input.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            Point a = m_points[i], b = m_points[j];
            // Counting only one of the two y limits makes a vertex shared by a rising pair of
            // edges count once. Horizontal edges are skipped here too, so b.y - a.y is not 0
            // below.
            if ((a.y > y) == (b.y > y))
                continue;
            // x < a.x + (y - a.y)(b.x - a.x)/(b.y - a.y), multiplied out with the sign of b.y - a.y.
            int64_t lhs = (x - a.x) * (b.y - a.y);
            int64_t rhs = (y - a.y) * (b.x - a.x);
            // Multiplying by a negative height turns the comparison round. For a = (0, 0), b =
            // (32, 32) and the sample (5, 9), 160 < 288 holds: the edge passes to the right, at x
            // = 9.
            if (b.y > a.y ? lhs < rhs : lhs > rhs)
                inside = !inside;
        }
        return inside;
    }

private:
    std::vector<Point> m_points;
};

// Straight-alpha "over" of colour at coverage samples out of kSamples^2.
void Paint(uint8_t* pixel, const Colour& colour, int coverage)
{
    constexpr int kAll = kSamples * kSamples;
    // Erasing scales the old alpha by the uncovered share: 16 of 64 samples take 255 down to 191.
    // The colour stays as it is until alpha reaches 0, when it is zeroed so that fully erased
    // pixels equal untouched ones.
    if (colour.clear) {
        pixel[3] = uint8_t((pixel[3] * (kAll - coverage) + kAll / 2) / kAll);
        if (pixel[3] == 0)
            pixel[0] = pixel[1] = pixel[2] = 0;
        return;
    }
    // Partial coverage acts as lower alpha: alpha 128 at 32 of 64 samples gives 64. Returning at 0
    // also keeps outA255, the divisor below, above 0.
    int sa = (colour.a * coverage + kAll / 2) / kAll;
    if (sa == 0)
        return;
    int da = pixel[3];
    // Alphas in 0..255 x 255 so the sums stay exact.
    int keep = da * (255 - sa);
    int outA255 = sa * 255 + keep;
    const uint8_t source[3] = {colour.r, colour.g, colour.b};
    // Each colour weighs in by its share of the resulting alpha. White with sa = 128 over opaque
    // black has keep = 32385 and outA255 = 65025, which gives 128 per channel and alpha 255.
    for (int c = 0; c < 3; ++c)
        pixel[c] = uint8_t((source[c] * sa * 255 + pixel[c] * keep + outA255 / 2) / outA255);
    pixel[3] = uint8_t((outA255 + 127) / 255);
}

// Tests the shape at 64 points in every pixel of the image, at offsets 1, 3, ... 15 of 16 on each
// axis. A 256 x 256 image takes about 4.2 million Covers calls per command, so Covers should stay
// cheap.
void Fill(Image& image, const Shape& shape, const Colour& colour)
{
    for (int py = 0; py < image.height; ++py) {
        for (int px = 0; px < image.width; ++px) {
            int coverage = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    coverage += shape.Covers(px * kUnit + 1 + 2 * sx, py * kUnit + 1 + 2 * sy);
            // The samples are summed before painting, so a command blends into each pixel at most
            // once.
            if (coverage)
                Paint(&image.rgba[(size_t(py) * image.width + px) * 4], colour, coverage);
        }
    }
}

// Reads the x y pairs from word first to the end of the line. A "line" passes 3 and 2, so it needs
// at least 7 words; a left-over single coordinate is refused.
std::vector<Point> Points(const Reader& reader, size_t first, size_t least)
{
    if (reader.Count() < first + 2 * least || (reader.Count() - first) % 2)
        reader.Fail("'" + reader.Word(0) + "' needs at least " + std::to_string(least) +
                    " x y pairs");
    std::vector<Point> points;
    for (size_t i = first; i < reader.Count(); i += 2)
        points.push_back({reader.Fixed(i), reader.Fixed(i + 1)});
    return points;
}

// count includes the command word, hence count - 1 in the message. Extra words are refused as well
// as missing ones.
void Expect(const Reader& reader, size_t count)
{
    if (reader.Count() != count)
        reader.Fail("'" + reader.Word(0) + "' takes " + std::to_string(count - 1) + " values");
}

// Empty lines are kept so that index + 1 is the line number in messages. A trailing carriage
// return is dropped, because ParseCursors works on the raw line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

} // namespace

// Packs the pixel as 0xRRGGBBAA on any byte order. x and y are not checked and must lie inside the
// image.
uint32_t Image::Pixel(int x, int y) const
{
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::vector<Image> ParseImages(const std::string& text, const std::string& file)
{
    std::map<std::string, Colour> palette;
    std::vector<Image> images;
    std::vector<std::string> lines = Lines(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        // '#' starts a comment anywhere in the line, so colours are written without it. If there
        // is none, substr with npos keeps the whole line.
        size_t hash = lines[n].find('#');
        Reader reader(file, int(n + 1), lines[n].substr(0, hash));
        if (reader.Count() == 0)
            continue;
        const std::string& command = reader.Word(0);
        // The order decides: "clear" always erases, even if the palette has that name, and a
        // palette name made of eight hex digits wins over the literal colour.
        auto colourAt = [&](size_t i) {
            const std::string& word = reader.Word(i);
            Colour colour;
            if (word == "clear") {
                colour.clear = true;
            } else if (auto found = palette.find(word); found != palette.end()) {
                colour = found->second;
            } else if (!ParseHexColour(word, colour)) {
                reader.Fail("unknown colour '" + word + "'");
            }
            return colour;
        };
        if (command == "palette") {
            Expect(reader, 3);
            Colour colour;
            if (!ParseHexColour(reader.Word(2), colour))
                reader.Fail("'" + reader.Word(2) + "' is not RRGGBBAA");
            // Colours are copied when a command is drawn, so redefining a name affects only later
            // lines.
            palette[reader.Word(1)] = colour;
            continue;
        }
        if (command == "image") {
            Expect(reader, 4);
            Image image;
            image.id = reader.Word(1);
            image.width = int(reader.Integer(2));
            image.height = int(reader.Integer(3));
            // Checked before the pixels are allocated, so a negative or huge size does not reach
            // assign.
            if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide)
                reader.Fail("image '" + image.id + "' has a size outside 1.." + std::to_string(kMaxSide));
            // All zero: an image starts out fully transparent.
            image.rgba.assign(size_t(image.width) * image.height * 4, 0);
            images.push_back(std::move(image));
            continue;
        }
        if (images.empty())
            reader.Fail("'" + command + "' before the first image");
        // Refers into the vector, so it holds only for this line; adding the next image may move
        // the elements.
        Image& image = images.back();
        // The words are colour, width, then points. Only "line" and "poly" vary in length, so
        // Points checks their count instead of Expect.
        if (command == "line") {
            Fill(image, Polyline(Points(reader, 3, 2), reader.Fixed(2)), colourAt(1));
        } else if (command == "arc") {
            // Colour, width, centre, radius, then the two angles in whole degrees,
            // counter-clockwise from the right.
            Expect(reader, 8);
            Fill(image,
                 Arc({reader.Fixed(3), reader.Fixed(4)}, reader.Fixed(5), reader.Fixed(2),
                     int(reader.Integer(6)), int(reader.Integer(7))),
                 colourAt(1));
        } else if (command == "disc") {
            Expect(reader, 5);
            Fill(image, Disc({reader.Fixed(2), reader.Fixed(3)}, reader.Fixed(4)), colourAt(1));
        } else if (command == "ring") {
            Expect(reader, 6);
            Fill(image, Ring({reader.Fixed(3), reader.Fixed(4)}, reader.Fixed(5), reader.Fixed(2)),
                 colourAt(1));
        } else if (command == "rect") {
            // Two opposite corners, top left first, not a corner and a size.
            Expect(reader, 6);
            Fill(image, RoundedRect(reader.Fixed(2), reader.Fixed(3), reader.Fixed(4), reader.Fixed(5), 0),
                 colourAt(1));
        } else if (command == "rrect") {
            Expect(reader, 7);
            Fill(image,
                 RoundedRect(reader.Fixed(2), reader.Fixed(3), reader.Fixed(4), reader.Fixed(5),
                             reader.Fixed(6)),
                 colourAt(1));
        } else if (command == "frame") {
            Expect(reader, 8);
            Fill(image,
                 Frame(reader.Fixed(3), reader.Fixed(4), reader.Fixed(5), reader.Fixed(6), reader.Fixed(7),
                       reader.Fixed(2)),
                 colourAt(1));
        } else if (command == "poly") {
            Fill(image, Polygon(Points(reader, 2, 3)), colourAt(1));
        } else {
            reader.Fail("unknown command '" + command + "'");
        }
    }
    return images;
}

std::vector<Cursor> ParseCursors(const std::string& text, const std::string& file)
{
    std::vector<Cursor> cursors;
    std::vector<std::string> lines = Lines(text);
    auto fail = [&](size_t n, const std::string& what) -> void {
        throw GeneratorError(file + ":" + std::to_string(n + 1) + ": " + what);
    };
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        size_t first = line.find_first_not_of(" \t");
        // Only a '#' that opens the line is a comment here; within a row it is a black pixel. Text
        // after a "cursor" line's values counts as extra words and is refused.
        if (first == std::string::npos || line[first] == '#')
            continue;
        if (line[first] == '|') {
            if (cursors.empty())
                fail(n, "a pixel row before the first cursor");
            // The row lies between the first and the last '|', and blanks in it are transparent
            // pixels: "|#. |" is black, white, transparent. Whatever follows the last '|' is
            // ignored.
            size_t last = line.rfind('|');
            if (last == first)
                fail(n, "a pixel row must end with '|'");
            std::string row = line.substr(first + 1, last - first - 1);
            Image& image = cursors.back().image;
            // The first row sets the width, and the later ones must match it.
            if (image.height > 0 && int(row.size()) != image.width)
                fail(n, "every row of cursor '" + image.id + "' must be " + std::to_string(image.width) +
                            " pixels wide");
            // The height is tested before it grows, so row 256 is accepted and row 257 is not.
            if (row.empty() || row.size() > size_t(kMaxSide) || image.height >= kMaxSide)
                fail(n, "cursor '" + image.id + "' has a size outside 1.." + std::to_string(kMaxSide));
            image.width = int(row.size());
            ++image.height;
            for (char c : row) {
                // Does not stay null: fail throws for any other character before the insert.
                const uint8_t* pixel = nullptr;
                static const uint8_t black[4] = {0, 0, 0, 255}, white[4] = {255, 255, 255, 255},
                                     none[4] = {0, 0, 0, 0};
                if (c == '#')
                    pixel = black;
                else if (c == '.')
                    pixel = white;
                else if (c == ' ')
                    pixel = none;
                else
                    fail(n, std::string("'") + c + "' is not a cursor pixel ('#', '.' or ' ')");
                image.rgba.insert(image.rgba.end(), pixel, pixel + 4);
            }
            continue;
        }
        Reader reader(file, int(n + 1), line);
        if (reader.Word(0) != "cursor")
            reader.Fail("unknown command '" + reader.Word(0) + "'");
        Expect(reader, 4);
        Cursor cursor;
        cursor.image.id = reader.Word(1);
        // The hot spot cannot be compared with the size yet, as the rows come later; CheckCursor
        // in the generator does that.
        cursor.hotX = int(reader.Integer(2));
        cursor.hotY = int(reader.Integer(3));
        cursors.push_back(std::move(cursor));
    }
    // Rows follow their "cursor" line, so a cursor without them is only known once all lines are
    // read.
    for (const Cursor& cursor : cursors)
        if (cursor.image.height == 0)
            throw GeneratorError(file + ": cursor '" + cursor.image.id + "' has no pixel rows");
    return cursors;
}

std::string EncodeTGA(const Image& image)
{
    // The header's 18 bytes start as zero, which means no id field, no colour map and an origin of
    // 0, 0.
    std::string bytes(18, '\0');
    bytes[2] = 2;  // uncompressed true colour
    // Sizes are little-endian: a width of 256 is stored as 0, 1.
    bytes[12] = char(image.width & 0xFF);
    bytes[13] = char(image.width >> 8);
    bytes[14] = char(image.height & 0xFF);
    bytes[15] = char(image.height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;  // 8 alpha bits, top row first
    bytes.reserve(bytes.size() + image.rgba.size());
    // TGA stores blue, green, red, alpha, so red and blue change places.
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        bytes += char(image.rgba[i + 2]);
        bytes += char(image.rgba[i + 1]);
        bytes += char(image.rgba[i]);
        bytes += char(image.rgba[i + 3]);
    }
    return bytes;
}

} // namespace ystylegen
