/*
 * Checks the values that UI widgets hold and report: sliders, scroll views, images and 3D text.
 * The slider and scroll fixtures load a scene on top of the UiWorld set-up and keep pointers to
 * the components under test. The tests then set values in, at and beyond the limits and read them
 * back, together with what follows from them: events, the slider's fill and the content's
 * rectangle.
 */
#include <cmath>
#include <limits>

#include "ui_fixtures.h"
#include "fixtures/log_capture.h"

using namespace ih;
using namespace uitest;

namespace {

class SliderTest : public UiWorld {
protected:
    // The base set-up has to run first, because it registers the component types and adds the
    // systems that the loaded scene relies on.
    void SetUp() override {
        UiWorld::SetUp();
        // The loaded value 20 lies above the maximum of 10 on purpose. The two onValueChanged
        // entries call Receiver operations with different argument types, float for Take and int
        // for Mark.
        Load(R"({"entities": [{"id": "r", "name": "Receiver", "components": [{"type": "Receiver"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
           "children": [{"name": "Throttle", "components": [{"type": "RectTransform", "sizeDelta": [200, 20]},
             {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 20, "fillRect": "fill",
              "onValueChanged": [{"target": "r", "op": "Take", "arg": 0}, {"target": "r", "op": "Mark", "arg": 7}]}],
             "children": [{"name": "Fill", "components": [{"type": "RectTransform", "id": "fill"}]}]}]}]})");
        slider = Get<Slider>("Canvas/Throttle");
        recv = Get<Receiver>("Receiver");
        // This listener is added in code after loading, so heard holds just the notifications that
        // come from a test's own calls.
        slider->onValueChangedFloat.Add(
            Callback<float>::Lambda(nullptr, [this](float v) { heard.push_back(v); }));
    }
    Slider* slider = nullptr;
    Receiver* recv = nullptr;
    std::vector<float> heard;
};

TEST_F(SliderTest, ValueIsClampedAndEventsFireOnlyOnChange) {
    fixtures::ExpectedErrors expected{"non-finite slider value"};
    EXPECT_EQ(slider->value(), 10) << "a loaded value outside the range reads clamped";
    // One call on the slider: what to set, whether to notify, the value read back and whether
    // listeners should hear of it.
    struct Step {
        float set;
        bool notify;
        float value;
        bool fires;
    };
    // The order matters, since a step starts from the value the one before it left. Setting 11
    // fires because the value goes from 0 to 10, while 10.5 then clamps to the same 10 and stays
    // silent. The silent 2 changes the value without an event.
    const Step steps[] = {
        {5, true, 5, true},   {5, true, 5, false},      {-3, true, 0, true},
        {-1, true, 0, false}, {11, true, 10, true},     {10.5f, true, 10, false},
        {2, false, 2, false}, {2.5f, true, 2.5f, true},
    };
    std::vector<float> expectHeard;
    for (const Step& s : steps) {
        const size_t before = heard.size();
        if (s.notify)
            slider->SetValue(s.set);
        else
            slider->SetValueWithoutNotify(s.set);
        EXPECT_EQ(slider->value(), s.value) << "set " << s.set;
        EXPECT_EQ(heard.size(), before + (s.fires ? 1 : 0)) << "set " << s.set;
        if (s.fires) expectHeard.push_back(s.value);
    }
    // The whole sequence is 5, 0, 10, 2.5: listeners receive the clamped values, not the ones
    // passed in.
    EXPECT_EQ(heard, expectHeard);
    // The float entry gets the new value; the int entry keeps its constant.
    EXPECT_EQ(recv->taken, expectHeard);
    EXPECT_EQ(recv->marks, std::vector<int32_t>(expectHeard.size(), 7));

    // NaN is neither below the minimum nor above the maximum, so comparing with the bounds does
    // not catch it. The slider must keep its last value, 2.5, which puts the fill at 2.5 / 10 =
    // 0.25.
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slider->value(), 2.5f);
    EXPECT_FLOAT_EQ(Get<RectTransform>("Canvas/Throttle/Fill")->anchorMax.x, 0.25f)
        << "fill follows the value";
}

TEST_F(SliderTest, RangeAndRoundingChangesNotifyWhenTheyMoveTheValue) {
    slider->SetValue(7.6f);
    // Setting 7.6 has already notified, so the list is emptied to leave only the events of the
    // range and rounding changes.
    heard.clear();
    slider->SetWholeNumbers(true);
    EXPECT_EQ(slider->value(), 8);
    slider->SetMaxValue(20);
    EXPECT_EQ(slider->value(), 8) << "a wider range keeps the value";
    // The value 8 no longer fits and drops to 5, which is the second event; rounding 7.6 to 8 was
    // the first.
    slider->SetMaxValue(5);
    EXPECT_EQ(slider->value(), 5);
    EXPECT_EQ(heard, (std::vector<float>{8, 5}));
}

TEST_F(SliderTest, WholeNumbersStayInsideTheRange) {
    // The value is rounded first and then brought into the range. With bounds 0.2 and 0.8, 0.5
    // rounds to 1 and ends at 0.8, while 0.3 rounds to 0 and ends at 0.2. The bounds may also be
    // equal or given in reverse.
    struct Case {
        float min, max, set, value;
    } cases[] = {
        {0, 10, 3.4f, 3},         {0, 10, 3.6f, 4},         {0, 10, 11, 10},
        {0.5f, 2.5f, 0.5f, 1},    {0.5f, 2.5f, 2.5f, 2},    {3, 3, 7, 3},
        // No whole number between the bounds: the bound nearest the rounded value.
        {0.2f, 0.8f, 0.3f, 0.2f}, {0.2f, 0.8f, 0.5f, 0.8f}, {0.2f, 0.8f, 0.75f, 0.8f},
        {0.2f, 0.8f, -5, 0.2f},   {0.2f, 0.8f, 5, 0.8f},    {0.8f, 0.2f, 0.3f, 0.2f},
        {-0.9f, -0.1f, -0.6f, -0.9f}, {-0.9f, -0.1f, -0.2f, -0.1f}, {2.2f, 2.2f, 9, 2.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " set " << c.set);
        // Rounding goes off and the range is opened to -100..100 before the new bounds are set, so
        // a case does not depend on the range or rounding left by the previous one.
        slider->SetWholeNumbers(false);
        slider->SetMinValue(-100);
        slider->SetMaxValue(100);
        slider->SetMinValue(c.min);
        slider->SetMaxValue(c.max);
        slider->SetWholeNumbers(true);
        slider->SetValue(c.set);
        EXPECT_EQ(slider->value(), c.value);
        EXPECT_GE(slider->value(), std::min(c.min, c.max));
        EXPECT_LE(slider->value(), std::max(c.min, c.max));
        // With equal bounds such as 3..3 the width is zero. A normalised value of 0 / 0 would be
        // NaN and fail both of these comparisons.
        EXPECT_GE(slider->normalizedValue(), 0);
        EXPECT_LE(slider->normalizedValue(), 1);
    }
}

class ScrollTest : public UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        // View 400 × 100 at (200, 250); content 1000 × 300 starts at the view's bottom left.
        Load(
            R"({"entities": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
          "children": [{"name": "Scroll", "components": [{"type": "RectTransform", "sizeDelta": [400, 100]},
              {"type": "ScrollRect", "content": "content", "viewport": "view"}],
            "children": [{"name": "View", "components": [{"type": "RectTransform", "id": "view",
                "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
              "children": [{"name": "Content", "components": [{"type": "RectTransform", "id": "content",
                "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [1000, 300]}]}]}]}]}]})");
        scroll = Get<ScrollRect>("Canvas/Scroll");
        content = Get<RectTransform>("Canvas/Scroll/View/Content");
    }
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(ScrollTest, NormalisedPositionsClampAndMoveTheContent) {
    // The fraction passed in, the clamped fraction read back and the screen coordinate where the
    // content's edge must end up.
    struct Case {
        float set, reads, contentMin;  // content's left (or bottom) edge
    };
    // Hidden lengths: 600 across, 200 up.
    const Case across[] = {
        {1.05f, 1, 200 - 600}, {-0.2f, 0, 200}, {0.5f, 0.5f, 200 - 300}, {0.3f, 0.3f, 200 - 180}};
    // A fraction hides that share of the 1000 - 400 = 600 surplus to the left of the view, so 0.3
    // moves the content's edge from 200 to 200 - 180 = 20.
    for (const Case& c : across) {
        scroll->SetHorizontalNormalizedPosition(c.set);
        EXPECT_EQ(scroll->horizontalNormalizedPosition(), c.reads) << c.set;
        EXPECT_FLOAT_EQ(content->Rect().x, c.contentMin) << c.set;
    }
    const Case up[] = {{1.05f, 1, 250 - 200}, {-0.2f, 0, 250}, {0.25f, 0.25f, 250 - 50}};
    for (const Case& c : up) {
        scroll->SetVerticalNormalizedPosition(c.set);
        EXPECT_EQ(scroll->verticalNormalizedPosition(), c.reads) << c.set;
        EXPECT_FLOAT_EQ(content->Rect().y, c.contentMin) << c.set;
    }
    // The last horizontal case set 0.3, and the vertical calls since then must not have disturbed
    // it.
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.3f) << "axes are independent";

    // Moving the content by hand reads back from the geometry.
    content->anchoredPosition.x = -300;  // left edge at x = -100, 300 of 600 hidden
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.5f);
}

TEST_F(ScrollTest, StepsPastTheEndStopAtOne) {
    // A next-button that adds 0.1 while the value is below 1.
    scroll->SetHorizontalNormalizedPosition(0.95f);
    // The first press asks for 1.05 and must read back as exactly 1. A result just below 1 would
    // pass the check in the loop again and count further presses.
    int presses = 0;
    for (int i = 0; i < 5; ++i)
        if (scroll->horizontalNormalizedPosition() < 1) {
            scroll->SetHorizontalNormalizedPosition(scroll->horizontalNormalizedPosition() + 0.1f);
            ++presses;
        }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(scroll->horizontalNormalizedPosition(), 1);
}

TEST_F(UiWorld, ImageFillAmountStaysInRange) {
    fixtures::ExpectedErrors expected{"non-finite fill amount"};
    Load(R"({"entities": [{"name": "Bar", "components": [{"type": "Image", "fillAmount": 1.5,
        "fillMethod": "Radial360", "color": "#ff0000"}]}]})");
    auto* img = Get<Image>("Bar");
    EXPECT_EQ(img->fillAmount(), 1);
    EXPECT_EQ(img->fillMethod, FillMethod::Radial360);
    // Only the first element names std::pair; the braced ones after it take their type from there.
    for (auto [set, reads] : {std::pair{0.4f, 0.4f}, {-1.f, 0.f}, {3.f, 1.f}}) {
        img->SetFillAmount(set);
        EXPECT_EQ(img->fillAmount(), reads);
    }
    // The loop leaves the fill at 1, and a non-finite amount must not disturb it.
    img->SetFillAmount(std::numeric_limits<float>::infinity());
    EXPECT_EQ(img->fillAmount(), 1);
}

TEST_F(UiWorld, RawImageHoldsARunTimeTextureWeakly) {
    auto* raw = world.CreateEntity("Promo")->AddComponent<RawImage>();
    // Two pixels of four bytes each. The smart pointer tex is the owner, and the image gets just
    // the raw pointer.
    auto tex = Texture::FromPixels(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    raw->SetTexture(tex.get());
    ASSERT_EQ(raw->texture.get(), tex.get());
    EXPECT_EQ(raw->texture->width(), 2);
    EXPECT_EQ(raw->uvRect, (UiRect{0, 0, 1, 1}));
    tex.reset();
    EXPECT_FALSE(raw->texture) << "the owner freed it: the image shows nothing";
}

TEST_F(UiWorld, Text3DSitsAtItsEntity) {
    Load(R"({"entities": [{"name": "Truck", "position": [1, 2, 3], "children": [{"name": "Label",
        "position": [0, 1, 0], "components": [{"type": "Text3D", "text": "100 % ", "fontSize": 30}]}]}]})");
    auto* t = Get<Text3D>("Truck/Label");
    EXPECT_EQ(t->text, "100 % ");
    // The label's local (0, 1, 0) is added to the truck's (1, 2, 3), giving (1, 3, 3).
    EXPECT_EQ(t->position(), Vec3(1, 3, 3));
    // The text is wrapped in std::string because a bare literal would be passed as a character
    // pointer.
    world.SendMessage(world.Find("Truck/Label"), "SetText", std::string("55 % "));
    EXPECT_EQ(t->text, "55 % ");
}

}  // namespace
