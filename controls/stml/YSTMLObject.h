#pragma once
// Graphic objects among STML text: images (from the document's slots or the style), horizontal
// lines, rectangles and indicator bars. The base sizes and aligns an object in the cell its
// parent gives it; each kind paints its own box.
#include "controls/stml/YSTMLItem.h"
#include "core/YSize.h"

#include <cstdint>
#include <memory>

class YBitmap;

class YSTMLObject : public YSTMLItem {
public:
    int32_t Layout(YSTMLContext& context, int32_t width, int32_t heightLeft) override;
    int32_t GetHeightForWidth(YSTMLContext& context, int32_t width, int32_t& usedWidth) override;
    int32_t GetMinimalWidth(YSTMLContext& context) override;
    int32_t GetLineHeight(YSTMLContext& context) override;
    void Draw(YSTMLContext& context, int32_t left, int32_t top, int32_t right, int32_t bottom,
              uint8_t state) override;

    // The object's own width and height.
    virtual YSize GetSize(YSTMLContext& context);
    // Paints into the box, already cut to the cell.
    virtual void DrawObject(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, uint8_t state) = 0;

    YSTMLSize width;
    YSTMLSize height;
    int32_t align = 0;   // YHorizontalObjectLayout
    int32_t valign = 1;  // YVerticalObjectLayout
};

class YSTMLImage : public YSTMLObject {
public:
    enum Source : int32_t { kSlot = 0, kIcon = 1, kBitmap = 2 };

    std::unique_ptr<YSTMLItem> Clone() const override;
    YSize GetSize(YSTMLContext& context) override;
    void DrawObject(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, uint8_t state) override;

    // The bitmap shown, or none.
    YBitmap* GetSource(YSTMLContext& context) const;

    int32_t source = kSlot;
    int32_t value = 0;
};

class YSTMLLine : public YSTMLObject {
public:
    YSTMLLine() { width = YSTMLSize{YSTMLSize::kPercent, 100, 0}; }

    std::unique_ptr<YSTMLItem> Clone() const override;
    YSize GetSize(YSTMLContext& context) override;
    void DrawObject(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, uint8_t state) override;

    // The size as laid out and drawn: within 0 and a bound whatever the markup said.
    int32_t Thickness() const;

    int32_t size = 1;
    int32_t color = 1;  // YStdColor
    int32_t alpha = 200;
    int32_t hspace = 6;
    int32_t vspace = 6;
};

class YSTMLRectangle : public YSTMLObject {
public:
    std::unique_ptr<YSTMLItem> Clone() const override;
    void DrawObject(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, uint8_t state) override;

    YColor color{0, 0, 255, 255};
    YColor borderColor{0, 0, 0, 0};
};

class YSTMLIndicator : public YSTMLObject {
public:
    std::unique_ptr<YSTMLItem> Clone() const override;
    void DrawObject(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, uint8_t state) override;

    YColor color{0, 0, 255, 255};
    YColor borderColor{0, 0, 0, 255};
    double value = 0;
    double min = 0;
    double max = 1.0;
    double middle = 0;
};
