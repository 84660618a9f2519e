#pragma once
// A carousel of models (the direct children of its object): turns or slides to the selected
// one, shows its name and description, steps by the arrows and the arrow keys, follows pointer
// and touch drags and taps, runs the per-model action, and hands the choice on. The bike
// carousel keeps its choice (PlayerStateManager::Selected_Bike_Index, BikeChoice) for the next
// session.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "ui/velk_item.h"

namespace ironhawk {

class MainUIHandler;
class VelkSelectorEditor;
class VelkSelectorGameManager;

class VelkSelectorManager : public ih::Component {
    IH_OBJECT(VelkSelectorManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<VelkSelectorManager>& t);

    ih::Ref<VelkSelectorGameManager> GlobalVariables;
    bool isBikeSelection = false;
    ActionOnCLick Onclick = ActionOnCLick::Nothing;
    float SelectionSpeed = 5;
    float DragSpeed = 1;
    float RotationItem = 0;
    ih::Vec3 RotationVector{0, 1, 0};
    bool RotateItem = false;
    bool FrameCamera = false;
    int32_t FirstItem = 1;  // 1-based
    std::string AnimToPlay;
    ih::Ref<VelkSelectorEditor> circleS;
    ih::Vec3 linear{0};
    std::vector<ih::Ref<ih::Entity>> Items;
    int32_t IndexSelected = 0;
    ih::Ref<ih::Text> TextSelectedName, ItemData;
    ih::Ref<ih::Camera> cam;
    bool pressed = false;
    float angle = 0, distance = 0;
    ih::Vec3 InitialPosCam{0};
    ih::Vec2 MouseStartPos{0};
    ih::Vec3 TransformStartRot{0}, TransformStartPos{0};
    ih::Vec2 Deltamouse{0};
    float rot = 0;
    ih::Ref<VelkItem> current;
    ih::Ref<ih::Entity> selectorMenu, selectionEndMenu;
    ih::Ref<ih::Entity> normalSelectButton;
    ih::Ref<MainUIHandler> mainUI;

    void OnStart() override;
    void OnFrame() override;

    void Pressed(bool next);
    void skinChangeButtonPressed();
    void Select();
    void backToSelection();
    void nextScreenButtonPressed();
    void backMenuButtonPressed();
    void SelectbyClick();
    void CameraFix();
    void Selector();
    void InitItems();
    void UpdateValues();
    void Action();

    int32_t count() const { return int32_t(entity()->children().size()); }

private:
    ih::Entity* Model(int32_t i) const;
    bool Linear() const;
    // The pointer this frame: the first finger, else the mouse's left button.
    struct PointerFrame {
        bool down = false, held = false, up = false;
        ih::Vec2 position{0};
    };
    PointerFrame ReadPointer() const;
    bool dragging_ = false;  // a press that began on the carousel, not on a control
};

}  // namespace ironhawk
