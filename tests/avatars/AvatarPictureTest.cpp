#include "engine/sdl/SdlContext.h"
#include "engine/sdl/SoftwareFrame.h"
#include "engine/ui/ScrollView.h"
#include "tests/avatars/AvatarWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixora {
namespace {

bool Same(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The middle of an avatar's figure, where its picture is drawn.
Vector2 FigureCentre(const GameObject& avatar) {
    return avatar.Transform().WorldCenter();
}

// Every avatar that exists is drawn where its cell is: the rendered frame
// differs at each figure from the same frame without the avatars. The players
// stand around the own avatar, and the answer that lists them arrives while
// the own avatar's placement still hides the avatar layers.
TEST(AvatarPicture, EveryAvatarOfACrowdIsDrawnOnItsCell) {
    SdlContext sdl{false};
    ASSERT_TRUE(sdl.Ready());
    AvatarWorld w;
    w.Build(30, 30, AvatarWorld::Soil(900));
    w.Place(12, 12);
    w.avatar->StartPosition(false, 12, 12);
    const std::vector<AvatarWorld::Player> crowd = {{21, AvatarWorld::At(12, 13)},
                                                    {22, AvatarWorld::At(13, 12)},
                                                    {23, AvatarWorld::At(12, 11)},
                                                    {24, AvatarWorld::At(11, 12)},
                                                    {25, AvatarWorld::At(13, 13)}};
    w.Sync(crowd);
    w.Step(1.5);
    w.Sync(crowd);
    ASSERT_EQ(w.others->createdUsers.size(), crowd.size());

    SoftwareFrame frame;
    ASSERT_TRUE(frame.Valid());
    frame.Render(w.World().Root());
    std::vector<Color> with;
    for (const AvatarWorld::Player& p : crowd)
        with.push_back(frame.PixelAt(FigureCentre(*w.AvatarOf(p.id))));
    std::vector<Vector2> at;
    for (const AvatarWorld::Player& p : crowd) {
        GameObject* avatar = w.AvatarOf(p.id);
        at.push_back(FigureCentre(*avatar));
        avatar->SetActive(false);
    }
    frame.Render(w.World().Root());
    for (size_t i = 0; i < crowd.size(); ++i) {
        SCOPED_TRACE("player " + std::to_string(crowd[i].id));
        const Rect mask = w.web->mapScrollView->Object().Transform().WorldRect();
        EXPECT_TRUE(mask.Contains(at[i]));
        EXPECT_FALSE(Same(with[i], frame.PixelAt(at[i])));
    }
}

} // namespace
} // namespace pixora
