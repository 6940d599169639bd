// The room views: one 780-pixel window onto the 3328-pixel ring of the room
// the controlled crew member stands in, drawn fresh every frame.
#include "render/views.h"

#include <algorithm>

#include "aliens/occupants.h"
#include "render/instruments.h"
#include "render/text.h"
#include "settings/settings.h"
#include "world/map.h"

namespace px {

// [colour set][row: own channels, normal, blast, minimap][channel 1..3]
const int RoomColours[7][4][4] = {
    {{0, 0, 0, 0}, {0, 150, 150, 150}, {0, 255, 255, 255}, {0, 0, 0, 0}},
    {{0, 1, 0, 0}, {0, 150, 0, 0}, {0, 255, 255, 255}, {0, 255, 0, 0}},
    {{0, 0, 0, 1}, {0, 0, 0, 150}, {0, 255, 255, 255}, {0, 0, 0, 255}},
    {{0, 0, 1, 0}, {0, 0, 150, 0}, {0, 255, 255, 255}, {0, 0, 255, 0}},
    {{0, 0, 1, 1}, {0, 0, 150, 150}, {0, 255, 255, 255}, {0, 0, 255, 255}},
    {{0, 1, 0, 0}, {0, 100, 70, 25}, {0, 255, 255, 255}, {0, 225, 150, 50}},
    {{0, 0, 0, 0}, {0, 12, 12, 12}, {0, 255, 255, 255}, {0, 255, 255, 255}},
};

namespace {

constexpr int kDarkColourSet = 6;
constexpr int kStaticPoints = 500;
constexpr int kBlastLitLife = 10;      // blasts of at most this life light the room
constexpr int kWalkFrames = 9;         // frames per walk phase
constexpr int kAttackFrames = 6;       // frames per attack picture

// [part 1 body, 2 panel][state 0 intact, 1 broken] -> DoorImages index
const int DoorImageIndex[3][3] = {{0, 0, 0}, {1, 3, 0}, {2, 4, 0}};

// Sprite picture sets.
constexpr int kMoving = 1, kAttacking = 2, kCorpse = 3, kDying = 4;

// Crew numbers count from 1, so 0 or any other number outside the table means there is no one to
// show.
bool ValidCrew(int c) { return c >= 1 && c <= kCrewCount; }
bool ValidKind(int kind) { return kind >= Warrior && kind <= Survivor; }

// The colour set of a room: its kind, or the dark set.
int RoomColourSet(const Game& g, int r) {
  // Darkness overrides the room's kind. An unknown kind gets the grey set 0.
  const RoomInfo& info = g.world.RoomTable[r].info;
  if (info.dark) return kDarkColourSet;
  return (info.room_kind >= 0 && info.room_kind <= 5) ? info.room_kind : 0;
}

struct ViewLayout {
  int viewY, viewH;   // viewport rows on the screen
  int originY;        // world y 67 lands at screen y 67 + originY
};

// In each layout world row 67 lands on the first row of the viewport: 67 + 0 = 67, 67 - 67 = 0 and
// 67 + 191 = 258. The two-player windows are 17 rows shorter, so they cut off the bottom of the
// scene.
ViewLayout LayoutOf(const Game& g, int player) {
  if (g.shell.playerCount != 2) return {67, 275, 0};
  if (player == 1) return {0, 258, -67};
  return {258, 258, 191};
}

// Draws an image at a ring x and its two wrap copies.
void DrawOnRing(Game& g, int image, float x, float y, int frame = 0) {
  // The window can hang over the seam of the ring, so all three copies are drawn and the viewport
  // clips the rest. With view_x 3000, an object at x 100 shows through its copy at 3428, on screen
  // at 3428 + 122 - 3000 = 550.
  g.gfx.DrawImage(image, x - kRingLength, y, frame);
  g.gfx.DrawImage(image, x, y, frame);
  g.gfx.DrawImage(image, x + kRingLength, y, frame);
}

void DrawStatic(Game& g, const ViewLayout& layout) {
  // This origin leaves out view_x, so the noise is fixed to the screen. Each point holds opacity
  // in percent, x and y.
  g.gfx.SetOrigin(0, static_cast<float>(layout.originY));
  g.gfx.SetBlend(Blend::Alpha);
  for (int i = 1; i <= kStaticPoints; ++i) {
    const int* point = g.render.StaticNoise[i];
    g.gfx.SetAlpha(point[1] / 100.0f);
    g.gfx.DrawImage(g.h.dot, static_cast<float>(point[2]), static_cast<float>(point[3]));
  }
  g.gfx.SetAlpha(1);
  g.gfx.SetBlend(Blend::Mask);
}

// The wall colour: normal, or lit by the last live blast of the room.
void SetRoomColour(Game& g, int r) {
  float factor[4] = {0, 1, 1, 1};
  bool blastSeen = false;
  for (const t_exp& blast : g.effects.ExplosionList) {
    // Each matching blast overwrites the factors of the one before, so the last in the list
    // decides and several blasts do not add up.
    if (blast.room != r || blast.life > kBlastLitLife) continue;
    const int k = RoomColourSet(g, r);
    const float f = 0.7f + 0.04f * static_cast<float>(blast.life);
    factor[1] = factor[2] = factor[3] = f;
    // Channels the set does not own are dimmed, so the flash keeps a hint of the room's colour. In
    // set 1 a blast of life 5 gives f = 0.9, and 255 becomes 229 for red and 114 for green and
    // blue. Set 5 is dimmed less in green and blue, and the dark set owns no channel, so it stays
    // grey.
    if (RoomColours[k][0][1] == 0) factor[1] /= 2;
    if (RoomColours[k][0][2] == 0) factor[2] /= (k == 5 ? 1.25f : 2.0f);
    if (RoomColours[k][0][3] == 0) factor[3] /= (k == 5 ? 1.5f : 2.0f);
    blastSeen = true;
  }
  const int k = RoomColourSet(g, r);
  const int* base = RoomColours[k][blastSeen ? 2 : 1];
  int c[4] = {};
  for (int ch = 1; ch <= 3; ++ch) {
    c[ch] = static_cast<int>(static_cast<float>(std::min(base[ch], 255)) * factor[ch]);
  }
  g.gfx.SetColor(c[1], c[2], c[3]);
}

void DrawTiles(Game& g, const Room& room) {
  for (int s = 1; s <= kSegments; ++s) {
    const int code = room.wall[s];
    // Codes outside 1..50 and tiles without an image leave the segment empty.
    const int image = (code >= 1 && code <= 50) ? g.h.TileImages[code] : 0;
    if (image == 0) continue;
    // Slime is painted over the tile later, so a covered tile is drawn only if it shows through.
    if (room.slime[s] && !TileShowsThroughSlime(code)) continue;
    const float x = static_cast<float>((s - 1) * kSegmentWidth);
    g.gfx.DrawImage(image, x, 67);
    // Segments near either end of the ring are repeated beyond the other end, to fill a window
    // that crosses the seam.
    if (s <= 8) g.gfx.DrawImage(image, x + kRingLength, 67);
    if (s >= 54) g.gfx.DrawImage(image, x - kRingLength, 67);
  }
}

void DrawDoors(Game& g, const RoomInfo& info) {
  for (int d = 1; d <= 4; ++d) {
    // A door slot without a positive link has no door.
    if (info.link[d] <= 0) continue;
    const int body = g.h.DoorImages[DoorImageIndex[1][info.door_broken[d] ? 1 : 0]];
    const int panel = g.h.DoorImages[DoorImageIndex[2][info.panel_broken[d] ? 1 : 0]];
    // door_at counts segment widths from 0, while wall segments count from 1: door_at n gives the
    // same x as wall segment n + 1.
    const float base = static_cast<float>(info.door_at[d] * kSegmentWidth);
    for (float copy : {-static_cast<float>(kRingLength), 0.0f, static_cast<float>(kRingLength)}) {
      g.gfx.DrawImage(body, base + copy, 67);
      g.gfx.DrawImage(panel, base + 156 + copy, 67);
    }
  }
}

// Slime and floor strips share their wrap rule.
void DrawStrip(Game& g, int image, int s, float y) {
  const float x = static_cast<float>((s - 1) * kSegmentWidth);
  g.gfx.DrawImage(image, x, y);
  if (s <= 8) g.gfx.DrawImage(image, x + kRingLength, y);
  if (s >= 57) g.gfx.DrawImage(image, x - kRingLength, y);
}

// Later layers cover earlier ones: slime goes over tiles and doors, and the floor comes last.
// Everything takes the colour that SetRoomColour has set.
void DrawWalls(Game& g, int r) {
  const Room& room = g.world.RoomTable[r];
  DrawTiles(g, room);
  DrawDoors(g, room.info);
  for (int s = 1; s <= kSegments; ++s) {
    if (room.slime[s]) DrawStrip(g, g.h.slime, s, 67);
  }
  for (int s = 1; s <= kSegments; ++s) DrawStrip(g, g.h.floor, s, 275);
}

void DrawAcids(Game& g, int r, bool dark) {
  for (const t_acid& acid : g.effects.AcidList) {
    if (acid.room != r) continue;
    // A pool grows to full size over its first 100 ages and fades over the last 100: age 50 gives
    // scale 0.5, age 2950 gives opacity 0.5.
    const float s = acid.age <= 100 ? static_cast<float>(acid.age) / 100.0f : 1.0f;
    if (acid.age >= 2900) {
      g.gfx.SetBlend(Blend::Alpha);
      g.gfx.SetAlpha(static_cast<float>(3000 - acid.age) / 100.0f);
    }
    // The pulse moves the grey from 155 at 0 to 255 at 10. In a dark room the colour is left
    // alone, because setting it here would wipe the room's tint for this and every later object.
    const int grey = static_cast<int>(155.0f + 100.0f * (static_cast<float>(acid.pulse) / 10.0f));
    if (!dark) g.gfx.SetColor(grey, grey, grey);
    g.gfx.SetScale(s, s);
    DrawOnRing(g, g.h.AcidImages[1], static_cast<float>(acid.x), 284);
    g.gfx.SetScale(1, 1);
    if (!dark) g.gfx.SetColor(255, 255, 255);
    g.gfx.SetAlpha(1);
    g.gfx.SetBlend(Blend::Mask);
  }
}

// Corpse picture for an age: 1 for 0..4, 2 for 5..9, ... 6 from 25 on,
// limited to the kind's last corpse frame.
int CorpseFrame(int age, int frames) { return std::min(std::min(age / 5 + 1, 6), frames); }

void DrawCorpses(Game& g, int r) {
  for (const t_cor& corpse : g.effects.CorpseList) {
    if (corpse.room != r) continue;
    int y = 0, frames = 0;
    if (corpse.kind == Warrior) {
      y = 110, frames = 4;
    } else if (corpse.kind == Hugger) {
      y = OccupantY[Hugger], frames = 2;
    } else if (corpse.kind == Egg) {
      y = OccupantY[Egg], frames = 3;
    } else {
      // Other kinds leave no corpse picture. Skipping them here happens before any drawing state
      // has changed.
      continue;
    }
    // Fades from opaque at age 300 to invisible at 400; age 350 gives 0.5.
    if (corpse.age >= 300) {
      g.gfx.SetBlend(Blend::Alpha);
      g.gfx.SetAlpha(static_cast<float>(400 - corpse.age) / 100.0f);
    }
    if (corpse.facing == 2) g.gfx.SetScale(-1, 1);
    // The kind's limit wins over the age: at age 12 the age picks picture 3, but a Hugger has two
    // and stays on 2.
    const int frame = CorpseFrame(corpse.age, frames);
    DrawOnRing(g, g.h.SpriteImages[corpse.kind][kCorpse][frame], static_cast<float>(corpse.x),
               static_cast<float>(y));
    g.gfx.SetBlend(Blend::Mask);
    g.gfx.SetAlpha(1);
    g.gfx.SetScale(1, 1);
  }
}

void DrawScores(Game& g, int r) {
  for (const t_score& score : g.effects.ScoreList) {
    if (score.room != r) continue;
    g.gfx.SetBlend(Blend::Alpha);
    // Over 60 ages the number fades out and climbs 40 pixels: at age 30 it is half opaque at y
    // 150.
    g.gfx.SetAlpha(1.0f - static_cast<float>(score.age) / 60.0f);
    const float y = 170.0f - static_cast<float>(score.age) / 1.5f;
    const float x = static_cast<float>(score.x);
    // DrawOnRing takes an image and not text, so the wrap copies are written out here.
    DrawNumber(g, x - kRingLength, y, "1000", 1, 4);
    DrawNumber(g, x, y, "1000", 1, 4);
    DrawNumber(g, x + kRingLength, y, "1000", 1, 4);
    g.gfx.SetAlpha(1);
    g.gfx.SetBlend(Blend::Mask);
  }
}

// Walk frames run 1, 2, 3, 2 for the walkers; eggs and the survivor stand still.
int WalkFrame(const Game& g, int kind) {
  if (kind == Egg || kind == Survivor) return 1;
  // Phases 0, 1, 2, 3 give frames 1, 2, 3, 2. The phase is shared, so all walkers step together.
  return g.render.walkPhase == 3 ? 2 : g.render.walkPhase + 1;
}

void DrawOccupant(Game& g, int r) {
  const Occupant& o = g.world.RoomTable[r].occupant;
  // The kind indexes the sprite and height tables below, so an empty or unknown occupant must stop
  // here.
  if (!ValidKind(o.kind)) return;
  const float x = static_cast<float>(o.x);
  if (o.mode == Roaming) {
    // Facing 1 uses the picture as it is; any other facing mirrors it with a negative x scale.
    g.gfx.SetScale(o.facing == 1 ? 1.0f : -1.0f, 1);
    DrawOnRing(g, g.h.SpriteImages[o.kind][kMoving][WalkFrame(g, o.kind)], x,
               static_cast<float>(OccupantY[o.kind]));
    g.gfx.SetScale(1, 1);
  } else if (o.mode == Attacking) {
    // The attacker swells as its meter rises: 0.75 at meter 0, 1.5 at 25, 2.25 at 50.
    const float growth = static_cast<float>(o.meter) * 0.03f + 0.75f;
    g.gfx.SetScale(growth, growth);
    // attackFrame 0 selects no picture: the attacker appears with the first switch.
    const int frame = o.kind == Hugger ? 1 : g.render.attackFrame;
    DrawOnRing(g, g.h.SpriteImages[o.kind][kAttacking][frame], x,
               static_cast<float>(OccupantAttackY[o.kind]));
    g.gfx.SetScale(1, 1);
  }
}

void DrawDeaths(Game& g, int r) {
  for (const t_death& death : g.effects.DeathList) {
    if (death.room != r) continue;
    g.gfx.SetScale(death.scale, death.scale);
    // Each picture lasts five ages, so age 12 shows picture 3. From age 35 the frame is past 7 and
    // nothing is drawn, and pictures that a kind lacks are skipped by the zero test.
    const int frame = death.age / 5 + 1;
    if (ValidKind(death.kind) && frame >= 1 && frame <= 7) {
      const int image = g.h.SpriteImages[death.kind][kDying][frame];
      if (image != 0) {
        DrawOnRing(g, image, static_cast<float>(death.x),
                   static_cast<float>(OccupantAttackY[death.kind]) + death.drop);
      }
    }
    g.gfx.SetScale(1, 1);
  }
}

void DrawBlasts(Game& g, int r) {
  for (const t_exp& blast : g.effects.ExplosionList) {
    if (blast.room != r) continue;
    // The blast grows as its life runs down: scale 0 at life 10, 1 at life 5 and 2 at life 0.
    const float s = static_cast<float>(10 - blast.life) * 0.2f;
    g.gfx.SetScale(s, s);
    g.gfx.SetBlend(Blend::Alpha);
    g.gfx.SetRotation(static_cast<float>(blast.angle));
    DrawOnRing(g, g.h.blast, static_cast<float>(blast.x), static_cast<float>(blast.y));
    g.gfx.SetRotation(0);
    g.gfx.SetScale(1, 1);
    g.gfx.SetBlend(Blend::Mask);
  }
}

void SetCrosshairColour(Game& g, int player) {
  if (g.shell.playerCount != 2) {
    g.gfx.SetColor(255, 255, 255);
  } else if (player == 1) {
    g.gfx.SetColor(255, 255, 100);
  } else {
    g.gfx.SetColor(100, 255, 255);
  }
}

int SightOf(const Game& g, const CrewMember& cm) {
  return cm.flash != 0 ? g.h.SightImages[2] : g.h.SightImages[1];
}

// The other player's crosshair, placed on the ring where it aims.
void DrawOtherCrosshair(Game& g, int player, int r) {
  if (g.shell.playerCount != 2) return;
  // Maps player 1 to 2 and 2 to 1.
  const int other = 3 - player;
  const int oc = g.crew.ActiveCrew[other];
  if (!ValidCrew(oc)) return;
  const CrewMember& cm = g.crew.CrewTable[oc];
  if (cm.room != r) return;
  // The crosshair takes the colour of the player who aims it, so the two can be told apart in one
  // view.
  SetCrosshairColour(g, other);
  // aim_x is a screen position and the viewport starts at 122, so this turns it into a ring
  // position: view_x 1000 and aim_x 512 give 1390.
  DrawOnRing(g, SightOf(g, cm), static_cast<float>(cm.view_x + cm.aim_x - 122),
             static_cast<float>(cm.aim_y));
  g.gfx.SetColor(255, 255, 255);
}

}  // namespace

void DrawRoomView(Game& g, int player) {
  const int c = g.crew.ActiveCrew[player];
  if (!ValidCrew(c)) return;
  const CrewMember& cm = g.crew.CrewTable[c];
  const ViewLayout layout = LayoutOf(g, player);

  // The state is set afresh because the view drawn before may have left its own viewport, origin
  // and colour behind.
  g.gfx.SetBlend(Blend::Mask);
  g.gfx.SetAlpha(1);
  g.gfx.SetColor(255, 255, 255);
  g.gfx.SetViewport(122, layout.viewY, 780, layout.viewH);
  // Ring position view_x lands on screen column 122, the left edge of the viewport.
  g.gfx.SetOrigin(static_cast<float>(122 - cm.view_x), static_cast<float>(layout.originY));

  // A dead crew member sees only static: no room, no crosshairs and no minimap.
  if (cm.dead) {
    DrawStatic(g, layout);
    return;
  }

  const int r = cm.room;
  const bool dark = g.world.RoomTable[r].info.dark != 0;
  // The tint must be set before the walls. In a lit room it is taken off again after them, so a
  // blast colours the walls but not the objects.
  SetRoomColour(g, r);
  DrawWalls(g, r);
  // A dark room keeps its tint on every object up to the crosshairs.
  if (!dark) g.gfx.SetColor(255, 255, 255);

  // This order is the stacking order: acid and corpses lie under the occupant, and blasts cover
  // everything but the crosshairs and minimap.
  DrawAcids(g, r, dark);
  DrawCorpses(g, r);
  DrawScores(g, r);
  DrawOccupant(g, r);
  DrawDeaths(g, r);
  DrawBlasts(g, r);
  g.gfx.SetColor(255, 255, 255);

  DrawOtherCrosshair(g, player, r);
  // Dropping view_x from the origin lets the player's own crosshair use screen columns.
  // DrawMinimap also needs this origin for its backdrop.
  g.gfx.SetOrigin(0, static_cast<float>(layout.originY));
  SetCrosshairColour(g, player);
  g.gfx.DrawImage(SightOf(g, cm), static_cast<float>(cm.aim_x), static_cast<float>(cm.aim_y));
  g.gfx.SetColor(255, 255, 255);

  if (SettingOn(g, SetMinimap)) DrawMinimap(g, player);
}

void DrawViews(Game& g) {
  DrawRoomView(g, 1);
  if (g.shell.playerCount == 2) DrawRoomView(g, 2);
  // Each view leaves its viewport in place, so the state is reset before anything else is drawn.
  g.gfx.ResetState();
}

void StepAnimationCounters(Game& g) {
  RenderState& rs = g.render;
  // The phase moves on every 9 calls, so a full walk cycle takes 36. The attack picture changes
  // every 6 calls; a starting 0 becomes 1, then 1 and 2 alternate.
  rs.walkClock = (rs.walkClock + 1) % kWalkFrames;
  if (rs.walkClock == 0) rs.walkPhase = (rs.walkPhase + 1) % 4;
  rs.attackClock = (rs.attackClock + 1) % kAttackFrames;
  if (rs.attackClock == 0) rs.attackFrame = rs.attackFrame == 1 ? 2 : 1;
}

void StepStaticNoise(Game& g) {
  for (int i = 1; i <= kStaticPoints; ++i) {
    int* point = g.render.StaticNoise[i];
    // Opacity runs from 25 to 100 percent, and the position stays four pixels inside the
    // one-player window: columns 122..901 and rows 67..341. Both players' views read the same
    // points.
    point[1] = RAND(g, 25, 100);
    point[2] = RAND(g, 126, 897);
    point[3] = RAND(g, 71, 337);
  }
}

}  // namespace px
