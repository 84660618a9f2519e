#pragma once
// What the user interface draws: text labels, images (with a fill amount for bars), raw
// textures, and text labels placed in the 3D world. Headless they hold the state a window
// will draw. Graphics with raycastTarget set catch the pointer (and hide what is under them).
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"

namespace ih {

class Graphic : public Component {
    IH_OBJECT(Graphic, Component)
public:
    static void Describe(TypeBuilder<Graphic>& t) {
        t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    }
    Color color;
    bool raycastTarget = true;
};

enum class TextAlignment : int32_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// Labels let the pointer through by default, to the button or panel they sit on.
class Text : public Graphic {
    IH_OBJECT(Text, Graphic)
public:
    static void Describe(TypeBuilder<Text>& t) {
        t.Field("text", &Text::text)
            .Field("fontSize", &Text::fontSize)
            .Field("alignment", &Text::alignment)
            .Op("SetText", &Text::SetText);
    }
    Text() { raycastTarget = false; }
    std::string text;
    int32_t fontSize = 14;
    TextAlignment alignment = TextAlignment::UpperLeft;
    void SetText(std::string s) { text = std::move(s); }
};

enum class FillMethod : int32_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
    IH_OBJECT(Image, Graphic)
public:
    static void Describe(TypeBuilder<Image>& t) {
        t.Field("sprite", &Image::sprite)
            .Field("texture", &Image::texture)
            .Field("fillAmount", &Image::fill_)
            .Field("fillMethod", &Image::fillMethod)
            .Op("SetFillAmount", &Image::SetFillAmount);
    }
    std::string sprite;    // a sprite by name, or
    Ref<Texture> texture;  // a texture
    FillMethod fillMethod = FillMethod::Horizontal;

    // In 0..1 (content values outside read clamped).
    float fillAmount() const;
    // Clamped to 0..1; a non-finite value is ignored (with an error).
    void SetFillAmount(float v);

private:
    float fill_ = 1;
};

// A texture drawn as it is: from content, or one made at run time (a downloaded image).
class RawImage : public Graphic {
    IH_OBJECT(RawImage, Graphic)
public:
    static void Describe(TypeBuilder<RawImage>& t) {
        t.Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);
    }
    Ref<Texture> texture;  // weak: a run-time texture stays owned by whoever made it
    UiRect uvRect{0, 0, 1, 1};
    void SetTexture(Texture* t) { texture = t; }
};

// A text label in the 3D world at its entity's position.
class Text3D : public Component {
    IH_OBJECT(Text3D, Component)
public:
    static void Describe(TypeBuilder<Text3D>& t) {
        t.Field("text", &Text3D::text)
            .Field("color", &Text3D::color)
            .Field("fontSize", &Text3D::fontSize)
            .Op("SetText", &Text3D::SetText);
    }
    std::string text;
    Color color;
    int32_t fontSize = 14;
    void SetText(std::string s) { text = std::move(s); }
    Vec3 position() const;
};

}  // namespace ih
