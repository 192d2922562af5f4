/*
 * Builds a bird's view from its character number: CreateBirdView picks the class, whose
 * constructor hands a constant description to BirdView and then calls Init. The overrides supply
 * what differs between birds: the animation manager, hidden layers, registered animations, voices
 * and spawner. They share m_useTimelineAnimations, which CreateAnimationManager may force to true
 * and RegisterAnimations reads to choose between timeline ids and skeleton indices, so the manager
 * has to be made first. A view keeps only a reference to its description, so the descriptions and
 * tables are constants that last for the whole run.
 */
#include "source/game/Characters/BirdViews.h"

#include "engine/Core/Assert.h"
#include "source/audio/CharacterAudio.h"
#include "source/game/Characters/CharacterAnimationManager.h"
#include "source/game/Characters/Furywing.h"
#include "source/game/Characters/SpineObjectFactory.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// Where the birds whose place no design gives sit, and the boss across the launcher.
const Engine::Vec2 kBirdPosition(100.0f, 780.0f);
const Engine::Vec2 kBossPosition(520.0f, 770.0f);

// A group may have several rows, and each is registered as a further animation of that group: 1
// has three here, 12 and 13 two each with different voices. Groups 5 and 6 play the same timeline
// and differ only in the voice. No bird table has a row for group 7, so RegisterAnimations adds
// nothing under it.
constexpr BirdAnimation kThudoTimeline[] = {
    {0, 565900462, -1},   {1, 1999768683, -1},  {1, 844057456, -1},   {1, 551529219, -1},   {5, 2631752505, 29},
    {6, 2631752505, -1},  {8, 2998997807, 31},  {9, 191324349, 28},   {10, 191324350, -1},  {11, 191324351, -1},
    {2, 2359487968, 35},  {3, 2359487969, -1},  {4, 2359487970, -1},  {12, 3730015990, 33}, {12, 1517454217, 34},
    {13, 2631752505, 29}, {13, 3931137612, 30},
};
// Replaces the rows of groups 2, 3 and 4 above and keeps their voices, 35 for group 2 and none for
// the others. Groups not listed here keep their usual rows.
constexpr BirdAnimation kThudoFurywing[] = {{2, 1188802446, 35}, {3, 1188802447, -1}, {4, 1188802448, -1}};
// Every bird skeleton numbers its animations alike.
constexpr BirdAnimation kBirdSkeleton[] = {
    {0, 10, -1}, {1, 11, -1}, {1, 12, -1}, {1, 13, -1}, {5, 16, 36}, {6, 16, -1}, {8, 14, 31}, {9, 3, 28},
    {10, 4, -1}, {11, 5, -1}, {2, 6, 35},  {3, 7, -1},  {4, 8, -1},  {12, 15, 33}, {13, 9, 29},
};
// Groups 12 and 13 play without a voice for this bird and for Lindra; most other tables give them
// 33 and 29.
constexpr BirdAnimation kTammelTimeline[] = {
    {0, 1953301377, -1},  {1, 3355470484, -1}, {1, 3355470485, -1}, {1, 2102505150, -1}, {5, 3705097395, 36},
    {6, 3705097395, -1},  {8, 3090512363, 31}, {9, 2596884042, 28}, {10, 1406263517, -1}, {11, 1406263518, -1},
    {2, 3630205854, 35},  {3, 1761063985, -1}, {4, 1761063986, -1}, {12, 31436201, -1},   {13, 3051182022, -1},
};
constexpr BirdAnimation kLindraTimeline[] = {
    {0, 351830281, -1},   {1, 3857539736, -1}, {1, 3857539737, -1}, {1, 1520459846, -1}, {5, 706212707, 36},
    {6, 706212707, -1},   {8, 2374556928, 31}, {9, 1148998784, 28}, {10, 1660496915, -1}, {11, 1660496916, -1},
    {2, 1640391780, 35},  {3, 1316063735, -1}, {4, 1316063736, -1}, {12, 1488450703, -1}, {13, 3372676960, -1},
};
// Group 12 has two rows with voices 33 and 34, as in Thudo's table, so this bird has fifteen
// groups and repeats beyond the usual single row there.
constexpr BirdAnimation kChristmasKarroTimeline[] = {
    {0, 1541373870, -1}, {1, 2329286507, -1}, {1, 3974208825, -1}, {1, 3307568033, -1}, {5, 1632172226, 36},
    {6, 1632172226, -1}, {8, 3974471215, 31}, {9, 1450419115, 28}, {10, 3848639934, -1}, {11, 3848639935, -1},
    {2, 2052880608, 35}, {3, 2052880609, -1}, {4, 2052880610, -1}, {12, 410522102, 33},  {12, 889294473, 34},
    {13, 1508249657, 29},
};

// The birds no design specifies: the content bundle's rows, one per group of the usual
// set (Bored twice), in the same order as the others.
constexpr BirdAnimation kQuillaTimeline[] = {
    {0, 0x148760FD, -1}, {1, 0xBE73C9AD, -1}, {1, 0xBB73C4F4, -1}, {5, 0x8BA06BE8, 36}, {6, 0xCFCF4A92, -1},
    {8, 0xA9A8C4E9, 31}, {9, 0x49709AC9, 28}, {10, 0x32BCD2CC, -1}, {11, 0x8600A580, -1}, {2, 0x0253EB0F, 35},
    {3, 0x0ED717D4, -1}, {4, 0x6C19AE4A, -1}, {12, 0xC7B9AD8D, 33}, {13, 0xFC5CB72F, 29},
};
// The voice goes with the group and not with the bird: in these bundle tables 2 has 35, 5 has 36,
// 8 has 31, 9 has 28, 12 has 33 and 13 has 29. The bird's own sound comes from the character
// number given to CharacterAudio.
constexpr BirdAnimation kOrchelTimeline[] = {
    {0, 0x491ACE3C, -1}, {1, 0xF2FD83C2, -1}, {1, 0xF1FD822F, -1}, {5, 0xC22039EF, 36}, {6, 0x5C28B89D, -1},
    {8, 0xDDF8CDC4, 31}, {9, 0x1BA36AEA, 28}, {10, 0x66AECE5F, -1}, {11, 0x4358C96B, -1}, {2, 0x07233306, 35},
    {3, 0x70275FAB, -1}, {4, 0x4E893BF5, -1}, {12, 0x0F95C9C4, 33}, {13, 0x5ABDAB9E, 29},
};
constexpr BirdAnimation kZephraTimeline[] = {
    {0, 0x2A1396CD, -1}, {1, 0xD12AE83D, -1}, {1, 0xCE2AE384, -1}, {5, 0xE07273D8, 36}, {6, 0x723455A2, -1},
    {8, 0x694EB8B9, 31}, {9, 0x6C647B99, 28}, {10, 0x5306391C, -1}, {11, 0xD6345DD0, -1}, {2, 0x026F7A1F, 35},
    {3, 0xE3F4C704, -1}, {4, 0x8CFD391A, -1}, {12, 0x6C31B4DD, 33}, {13, 0x9E7E8A7F, 29},
};
constexpr BirdAnimation kKarroTimeline[] = {
    {0, 0xB6BF6830, -1}, {1, 0x3C3398EE, -1}, {1, 0x3B33975B, -1}, {5, 0x6AFA7AC3, 36}, {6, 0x84175A49, -1},
    {8, 0x27066918, 31}, {9, 0xC4253766, 28}, {10, 0x1AFBD023, -1}, {11, 0xB9911437, -1}, {2, 0x06BB45A2, 35},
    {3, 0x3BDD08E7, -1}, {4, 0x96620581, -1}, {12, 0xC02708E0, 33}, {13, 0x5FA30A0A, 29},
};
constexpr BirdAnimation kSkeenTimeline[] = {
    {0, 0x774D49CB, -1}, {1, 0x7EC960EB, -1}, {1, 0x7FC9627E, -1}, {5, 0xC7BE5B7A, 36}, {6, 0x155582C4, -1},
    {8, 0x3916803F, 31}, {9, 0x297CA583, 28}, {10, 0xF96F695A, -1}, {11, 0xF6C6E0FA, -1}, {2, 0xDD24F0C1, 35},
    {3, 0x346D92D2, -1}, {4, 0xDFCABC50, -1}, {12, 0xBD1E9E23, 33}, {13, 0xD8AE5315, 29},
};
constexpr BirdAnimation kFlitzTimeline[] = {
    {0, 0x58050112, -1}, {1, 0x4D1CF280, -1}, {1, 0x501CF739, -1}, {5, 0xB6728691, 36}, {6, 0x19F4AAD7, -1},
    {8, 0x4BCFE4E2, 31}, {9, 0x4C2161A4, 28}, {10, 0xE3105E65, -1}, {11, 0x45DFDEC5, -1}, {2, 0x6C6DC278, 35},
    {3, 0xFD99D1E9, -1}, {4, 0x918378A3, -1}, {12, 0xF26DF8A2, 33}, {13, 0x1318241C, 29},
};
constexpr BirdAnimation kYseldeTimeline[] = {
    {0, 0x15BF2561, -1}, {1, 0xA86F6729, -1}, {1, 0xA56F6270, -1}, {5, 0xAC5D3B3C, 36}, {6, 0x7DC3910E, -1},
    {8, 0xC06FC87D, 31}, {9, 0x192AEED5, 28}, {10, 0xC69D4990, -1}, {11, 0x69DC4E5C, -1}, {2, 0xC8C1178B, 35},
    {3, 0xD70B2010, -1}, {4, 0xB396E896, -1}, {12, 0x14AE6D79, 33}, {13, 0x256DE6FB, 29},
};
constexpr BirdAnimation kPimoTimeline[] = {
    {0, 0xFD7FE354, -1}, {1, 0x65C1991A, -1}, {1, 0x64C19787, -1}, {5, 0x4CA0B257, 36}, {6, 0x4CFE8CC5, -1},
    {8, 0x5DAF40DC, 31}, {9, 0x4176BEF2, 28}, {10, 0xF4423C47, -1}, {11, 0x57B97873, -1}, {2, 0x67DBF89E, 35},
    {3, 0xAC0CD053, -1}, {4, 0x1DCFE21D, -1}, {12, 0x4C318A4C, 33}, {13, 0x42E4D176, 29},
};
constexpr BirdAnimation kOveliaTimeline[] = {
    {0, 0x28CC7C0F, -1}, {1, 0xFF90D2A7, -1}, {1, 0x0090D43A, -1}, {5, 0x1B4250EE, 36}, {6, 0xA3688560, -1},
    {8, 0x948D36B3, 31}, {9, 0x2FD5D80F, 28}, {10, 0xE7957D6E, -1}, {11, 0x92EC00E6, -1}, {2, 0xBC74241D, 35},
    {3, 0xEA844FAE, -1}, {4, 0xF9D5BD2C, -1}, {12, 0x9314570F, 33}, {13, 0xBFAA9801, 29},
};
constexpr BirdAnimation kPeepletsTimeline[] = {
    {0, 0xF5E1B3AD, -1}, {1, 0xECAC869D, -1}, {1, 0xE9AC81E4, -1}, {5, 0x8B0901F8, 36}, {6, 0x902B5102, -1},
    {8, 0xFB8802D9, 31}, {9, 0x31EE20F9, 28}, {10, 0x3294BD7C, -1}, {11, 0xF76457F0, -1}, {2, 0x262A917F, 35},
    {3, 0x3B3023E4, -1}, {4, 0x027448FA, -1}, {12, 0x4C117A7D, 33}, {13, 0x7966389F, 29},
};
// The boss's groups 14 (hurt) and 15 (throw) are its own; its voices are the boss slots.
constexpr BirdAnimation kTuskarchTimeline[] = {
    {0, 0x15B3D20A, -1}, {5, 0xFF112DB9, 52}, {6, 0x03C150BF, -1}, {8, 0x974AC25A, 51},
    {12, 0x2721F62A, 54}, {13, 0x902F2CB4, -1}, {14, 0xF182ADA1, 55}, {15, 0x3396425E, 53},
};
// The Karro variants are kinds of their own with a full set of timeline ids; nothing falls back to
// kKarroTimeline for a row left out.
constexpr BirdAnimation kHalloweenKarroTimeline[] = {
    {0, 0x8DD60BF9, -1}, {1, 0xB4C5CAA1, -1}, {1, 0xB1C5C5E8, -1}, {5, 0xF56745C4, 36}, {6, 0xB602E856, -1},
    {8, 0xB283DF75, 31}, {9, 0xB150043D, 28}, {10, 0xF5EAA078, -1}, {11, 0x9B6CC464, -1}, {2, 0x406EB423, 35},
    {3, 0xAA55BC38, -1}, {4, 0x0A7CFD1E, -1}, {12, 0x670A8DE1, 33}, {13, 0xF99F4293, 29},
};
constexpr BirdAnimation kSuperKarroTimeline[] = {
    {0, 0x880F3D55, -1}, {1, 0xB5198D45, -1}, {1, 0xB219888C, -1}, {5, 0x8BA2FE30, 36}, {6, 0x69AE21DA, -1},
    {8, 0x73F49FA1, 31}, {9, 0xEBDEDCF1, 28}, {10, 0x38CDCD34, -1}, {11, 0xF5FB6168, -1}, {2, 0xC247F127, 35},
    {3, 0x6ADC18BC, -1}, {4, 0xED04B572, -1}, {12, 0xACEC0815, 33}, {13, 0x121F65C7, 29},
};
constexpr BirdAnimation kDromundTimeline[] = {
    {0, 0xAF2FD4F2, -1}, {1, 0x93EB3860, -1}, {1, 0x96EB3D19, -1}, {5, 0x3F57D7B1, 36}, {6, 0xBC6D3F37, -1},
    {8, 0x1CAEBB82, 31}, {9, 0x6936BF84, 28}, {10, 0x59FDD945, -1}, {11, 0xB66080E5, -1}, {2, 0x46919858, 35},
    {3, 0xBFFCAD49, -1}, {4, 0x888D7E83, -1}, {12, 0xAAD3BAC2, 33}, {13, 0x48CF3B3C, 29},
};

// The names are matched against the timeline's layers without regard to capitals, but the rest of
// the spelling must agree or the layer stays visible.
constexpr const char* kTammelAccessories[] = {"Nosepeg_Back", "Nosepeg_Front", "Tammel_Goggles"};
constexpr const char* kLindraAccessories[] = {"Lindra_Goggles"};
constexpr const char* kChristmasKarroAccessories[] = {"Karro_Airbubble"};

// A bird of the usual kind.
BirdDescription Bird(int32_t _number, std::span<const BirdAnimation> _timeline)
{
    // The view keeps the span and not a copy of the rows, so _timeline must be one of the constant
    // tables. The empty members mean no accessories, no Furywing skin and no Furywing rows; the
    // final true gives the bird a spawner.
    return {_number, kBirdPosition, {}, nullptr, _timeline, {}, true};
}

// The first member must equal the case that makes the bird in CreateBirdView, as it also selects
// the voice set.
const BirdDescription kQuilla = Bird(1, kQuillaTimeline);
const BirdDescription kTammel{2, Engine::Vec2(100.0f, 730.0f), kTammelAccessories, nullptr, kTammelTimeline, {}, true};
const BirdDescription kOrchel = Bird(3, kOrchelTimeline);
const BirdDescription kLindra{4, Engine::Vec2(120.0f, 810.0f), kLindraAccessories, nullptr, kLindraTimeline, {}, true};
const BirdDescription kZephra = Bird(5, kZephraTimeline);
const BirdDescription kKarro = Bird(6, kKarroTimeline);
const BirdDescription kSkeen = Bird(7, kSkeenTimeline);
const BirdDescription kFlitz = Bird(8, kFlitzTimeline);
const BirdDescription kYselde = Bird(9, kYseldeTimeline);
// The only description with a Furywing skin and Furywing rows; for the other birds both Furywing
// steps do nothing.
const BirdDescription kThudo{10, Engine::Vec2(120.0f, 770.0f), {}, "Thudo_Furier", kThudoTimeline, kThudoFurywing, true};
const BirdDescription kPimo = Bird(11, kPimoTimeline);
const BirdDescription kOvelia = Bird(12, kOveliaTimeline);
const BirdDescription kPeeplets = Bird(13, kPeepletsTimeline);
// The final false makes CreateBubbleSpawner return null for the boss.
const BirdDescription kTuskarch{14, kBossPosition, {}, nullptr, kTuskarchTimeline, {}, false};
const BirdDescription kHalloweenKarro = Bird(15, kHalloweenKarroTimeline);
const BirdDescription kSuperKarro = Bird(16, kSuperKarroTimeline);
const BirdDescription kChristmasKarro{17, Engine::Vec2(80.0f, 790.0f), kChristmasKarroAccessories, nullptr,
                                      kChristmasKarroTimeline, {}, true};
const BirdDescription kDromund = Bird(18, kDromundTimeline);

} // namespace

bool IsUnderwaterBackground(int32_t _background)
{
    return _background == 13 || _background == 45 || _background == 46;
}

// Stores a reference, so a temporary description would dangle as soon as the constructor call is
// over.
BirdView::BirdView(Engine::Node* _parent, const BirdDescription& _description)
    : CharacterView(_parent, _description.position), m_description(_description)
{
}

CharacterAnimationManager* BirdView::CreateAnimationManager()
{
    // Asks by the object's own class, so each subclass can have its own skeleton or none.
    const char* skeleton = FindBirdSkeleton(GetClass());
    // A bird without a skeleton draws timelines whatever the toggle says.
    if (skeleton == nullptr)
        m_useTimelineAnimations = true;
    // The flag, not the skeleton, decides here: a bird that has a skeleton still draws timelines
    // when the toggle asks for them.
    if (m_useTimelineAnimations)
        return CharacterView::CreateAnimationManager();
    Engine::SpineGroup* group = SpineGroupFactoryMethod(GetClass(), 0);
    m_root->AddChildFirst(group);
    // The manager drives the group just added under the root, and m_manager is set before SetSkin
    // is called instead of waiting for the return value.
    m_manager = new CharacterAnimationManager(group, CharacterAnimationManager::kSkeletal, skeleton);
    // The bird's own skin is named as the skeleton's folder.
    const std::string path = skeleton;
    // Takes the text before the first slash, so a path that starts with Karro/ gives the skin
    // Karro. Without a slash find returns npos and the whole path becomes the name.
    SetSkin(Engine::String(path.substr(0, path.find('/')).c_str()));
    return m_manager;
}

void BirdView::ApplyFurywingSkin()
{
    // Does not ask whether the event is unlocked, unlike RegisterAnimations, so the caller settles
    // when the skin applies. Birds without one keep the skin they have.
    if (m_description.furywingSkin != nullptr)
        SetSkin(m_description.furywingSkin);
}

void BirdView::SetUpAccessories(int32_t _background)
{
    // Underwater nothing is listed, so the accessories such as goggles and air bubble are drawn.
    if (IsUnderwaterBackground(_background))
        return;
    // Needs m_manager, and has to run before the animation nodes are made, because each node
    // copies the list when it is constructed.
    for (const char* layer : m_description.accessories)
        m_manager->AddHiddenLayer(layer);
}

void BirdView::RegisterAnimations()
{
    auto* implementation = m_manager->GetImplementation();
    if (!m_useTimelineAnimations) {
        // Here row.id is an animation index in the skeleton, not an asset id. The Furywing rows
        // hold timeline ids, so they are not consulted on this path.
        for (const BirdAnimation& row : kBirdSkeleton)
            implementation->AddAnimation(row.group, row.id, row.sound);
        return;
    }
    // Asked once before the loop so that all rows follow the same answer; an unlock that comes
    // later does not change what is already registered. A bird without Furywing rows skips the
    // question altogether.
    const bool furywing = !m_description.furywingTimeline.empty() && IsFurywingUnlocked();
    for (const BirdAnimation& row : m_description.timeline) {
        const BirdAnimation* registered = &row;
        // Matches by group and lets the last match win. With the event unlocked, Thudo's row for
        // group 2 registers 1188802446 in place of 2359487968, while group 0 finds no match and
        // keeps its own row. Two timeline rows of a replaced group would both turn into the same
        // replacement, so such a group should have a single row.
        for (const BirdAnimation& replacement : m_description.furywingTimeline) {
            if (furywing && replacement.group == row.group)
                registered = &replacement;
        }
        implementation->AddAnimation(registered->group, registered->id, registered->sound);
    }
}

// The null is a constant initialiser, in place before any start-up code runs, so it cannot
// overwrite a function that another library sets while it starts.
BubbleSpawner* (*BirdView::s_createSpawner)(Engine::Node*) = nullptr;

BubbleSpawner* BirdView::CreateBubbleSpawner()
{
    // Tested before the assert, so the boss can be made even when no spawner function has been
    // set.
    if (!m_description.makesSpawner)
        return nullptr;
    KELVANE_ASSERT(s_createSpawner != nullptr, "game/Characters/BirdViews");
    // The spawner is given the view's parent and not m_root, so it does not hang under the bird
    // itself.
    return s_createSpawner(m_parent);
}

CharacterAudio* BirdView::CreateCharacterAudio()
{
    return new CharacterAudio(m_description.characterNumber);
}

// Init is called from the subclass's constructor body because virtual calls made there already
// reach the subclass; from BirdView's constructor they would stop at BirdView, and the skeleton
// would be looked up for the wrong class. The header undefines its one-parameter macro of this
// name, which leaves the name free for this one.
#define KELVANE_BIRD_VIEW(_name, _description) \
    _name::_name(Engine::Node* _parent, int32_t _background) : BirdView(_parent, _description) \
    { \
        Init(_background); \
    }

// Pairs each class with its description. A new bird needs a line here, one in the header's list
// and a case in CreateBirdView.
KELVANE_BIRD_VIEW(QuillaView, kQuilla)
KELVANE_BIRD_VIEW(TammelView, kTammel)
KELVANE_BIRD_VIEW(OrchelView, kOrchel)
KELVANE_BIRD_VIEW(LindraView, kLindra)
KELVANE_BIRD_VIEW(ZephraView, kZephra)
KELVANE_BIRD_VIEW(KarroView, kKarro)
KELVANE_BIRD_VIEW(GuestSkeenView, kSkeen)
KELVANE_BIRD_VIEW(FlitzView, kFlitz)
KELVANE_BIRD_VIEW(GuestYseldeView, kYselde)
KELVANE_BIRD_VIEW(ThudoView, kThudo)
KELVANE_BIRD_VIEW(PimoView, kPimo)
KELVANE_BIRD_VIEW(OveliaView, kOvelia)
KELVANE_BIRD_VIEW(PeepletsView, kPeeplets)
KELVANE_BIRD_VIEW(TuskarchView, kTuskarch)
KELVANE_BIRD_VIEW(HalloweenKarroView, kHalloweenKarro)
KELVANE_BIRD_VIEW(SuperKarroView, kSuperKarro)
KELVANE_BIRD_VIEW(ChristmasKarroView, kChristmasKarro)
KELVANE_BIRD_VIEW(DromundView, kDromund)

#undef KELVANE_BIRD_VIEW

CharacterView* CreateBirdView(int32_t _characterNumber, Engine::Node* _parent, int32_t _background)
{
    // Each case returns a new view whose constructor has already run Init, so the caller gets a
    // bird that is set up. Callers must expect null for 0, negative numbers and anything above 18.
    switch (_characterNumber) {
    case 1: return new QuillaView(_parent, _background);
    case 2: return new TammelView(_parent, _background);
    case 3: return new OrchelView(_parent, _background);
    case 4: return new LindraView(_parent, _background);
    case 5: return new ZephraView(_parent, _background);
    case 6: return new KarroView(_parent, _background);
    case 7: return new GuestSkeenView(_parent, _background);
    case 8: return new FlitzView(_parent, _background);
    case 9: return new GuestYseldeView(_parent, _background);
    case 10: return new ThudoView(_parent, _background);
    case 11: return new PimoView(_parent, _background);
    case 12: return new OveliaView(_parent, _background);
    case 13: return new PeepletsView(_parent, _background);
    case 14: return new TuskarchView(_parent, _background);
    case 15: return new HalloweenKarroView(_parent, _background);
    case 16: return new SuperKarroView(_parent, _background);
    case 17: return new ChristmasKarroView(_parent, _background);
    case 18: return new DromundView(_parent, _background);
    default: return nullptr;
    }
}

} // namespace Kelvane::Fizzgrove
