// Minimap, compass and bio-trace: the instruments the settings switch on.
#include "render/instruments.h"

#include "render/views.h"

namespace px {

namespace {

// A trace is one int array: samples in 1..kNewest, then three slots of stroke state, so it needs
// at least 189 entries. Each sample is an offset across the trace, and live strokes swing to both
// sides of this rest value.
constexpr int kRestLine = 32;
constexpr int kNewest = 185;        // newest sample of a trace
constexpr int kDirection = 186;     // 0 none yet, 1 falling, 2 rising
constexpr int kTarget = 187;
constexpr int kRunning = 188;       // 1 while a stroke runs
constexpr int kTraceStep = 2;
constexpr int kMapColumns = 50, kMapRows = 25;

// MinimapImages
constexpr int kMmBack = 1, kMmRoom = 2, kMmYou = 3, kMmHori = 4, kMmVert = 5, kMusti = 6;

// quadrant 1 -> 90, 2 -> 180, 3 -> 270, 4 -> 0 degrees clockwise
float QuadrantRotation(int quadrant) {
  switch (quadrant) {
    case 1: return 90;
    case 2: return 180;
    case 3: return 270;
    default: return 0;
  }
}

// Both indexes are used unchecked, so the player must have a valid active crew number.
// DrawRoomView tests this before it calls DrawMinimap.
const CrewMember& CrewOf(const Game& g, int player) {
  return g.crew.CrewTable[g.crew.ActiveCrew[player]];
}

bool InMap(int column, int row) {
  return column >= 1 && column <= kMapColumns && row >= 1 && row <= kMapRows;
}

// Draws one minimap connector in grey: the sealed way out of the station.
void DrawSealedExit(Game& g, int image, float x, float y) {
  g.gfx.SetColor(100, 100, 100);
  g.gfx.DrawImage(image, x, y);
  g.gfx.SetColor(255, 255, 255);
}

void DrawMinimapCell(Game& g, int i, int j, int cx, int cy) {
  const MapGrids& w = g.map;
  const int room = w.Minimap(i, j, 1);
  const int kind = w.Minimap(i, j, 2);
  // The centre cell lands at 26, its neighbours at 0 and 52: for i = cx - 1 the offset is (0) * 26
  // = 0.
  const float dx = static_cast<float>((i - cx + 1) * 26);
  const float dy = static_cast<float>((j - cy + 1) * 26);
  // Row 3 of a colour set holds the minimap colour. A kind outside 0..6 falls back to set 0, which
  // keeps the table index in range.
  const int* colour = RoomColours[(kind >= 0 && kind <= 6) ? kind : 0][3];
  const int* mm = g.h.MinimapImages;

  g.gfx.SetColor(colour[1], colour[2], colour[3]);
  g.gfx.DrawImage(mm[kMmRoom], dx, dy);
  g.gfx.SetColor(255, 255, 255);
  // A cell stores only the passages on its lower and left edges. Its upper and right edges belong
  // to the neighbouring cells.
  if (w.Minimap(i, j, 4) == 1) g.gfx.DrawImage(mm[kMmVert], dx, dy + 20);
  if (w.Minimap(i, j, 5) == 1) g.gfx.DrawImage(mm[kMmHori], dx - 6, dy);
  // Passages stored in the cells just outside the nine.
  if (j == cy - 1 && j >= 2 && w.Minimap(i, j - 1, 4) == 1) g.gfx.DrawImage(mm[kMmVert], dx, dy - 6);
  // The neighbour's left connector sits at dx + 26 - 6 = dx + 20, the same spot it would get if
  // that cell were drawn. The column test keeps the read inside the grid.
  if (i == cx + 1 && i + 1 <= kMapColumns && w.Minimap(i + 1, j, 5) == 1) {
    g.gfx.DrawImage(mm[kMmHori], dx + 20, dy);
  }
  if (room == 176) DrawSealedExit(g, mm[kMmVert], dx, dy - 6);
  if (room == 183) DrawSealedExit(g, mm[kMmVert], dx, dy + 20);
  if (room == 255) DrawSealedExit(g, mm[kMmHori], dx + 20, dy);
  if (room == 1) DrawSealedExit(g, mm[kMmHori], dx - 6, dy);
}

// The one-player and two-player divider rules differ in when they wrap.
bool AdvanceDivider(Game& g) {
  // Both traces share this counter. With one player every second call returns true. With two
  // players it cycles through 0, 1, 2 over two calls a step, so each trace moves once in three
  // steps, and never both in the same step. The one-player wrap tests for exactly 2, so it must
  // start from 0 or 1.
  int& divider = g.render.traceDivider;
  if (g.shell.playerCount == 2) {
    const int before = divider;
    divider = before == 2 ? 0 : before + 1;
  } else {
    divider += 1;
    if (divider == 2) divider = 0;
  }
  return divider == 1;
}

void ChooseStroke(Game& g, int* trace, int lowMin, int lowMax, int highMin, int highMax) {
  // A running stroke keeps its target. The first direction is random, and after that strokes
  // alternate between falling and rising.
  if (trace[kRunning] != 0) return;
  trace[kRunning] = 1;
  trace[kDirection] = trace[kDirection] == 0 ? RAND(g, 1, 2) : (trace[kDirection] == 1 ? 2 : 1);
  trace[kTarget] = trace[kDirection] == 1 ? RAND(g, lowMin, lowMax) : RAND(g, highMin, highMax);
}

void ShiftTrace(int* trace, bool dead) {
  // Samples move one slot towards 1, and the newest then changes in place from its previous value.
  for (int i = 1; i < kNewest; ++i) trace[i] = trace[i + 1];
  int& newest = trace[kNewest];
  if (dead) {
    // Flatline: back to the rest line; the stroke stays marked running.
    newest += newest < kRestLine ? kTraceStep : (newest > kRestLine ? -kTraceStep : 0);
    // An odd distance would otherwise swing between 31 and 33 for ever. From 37 the line goes to
    // 35, then 33, which snaps to 32.
    if (newest == kRestLine - 1 || newest == kRestLine + 1) newest = kRestLine;
  } else if (trace[kDirection] == 1) {
    newest -= kTraceStep;
    // The step may pass the target by one: with target 5 the samples run 8, 6, 4 and the stroke
    // ends at 4.
    if (newest <= trace[kTarget]) trace[kRunning] = 0;
  } else if (trace[kDirection] == 2) {
    newest += kTraceStep;
    if (newest >= trace[kTarget]) trace[kRunning] = 0;
  }
}

void StepTrace(Game& g, int* trace, int player, int lowMin, int lowMax, int highMin, int highMax) {
  ChooseStroke(g, trace, lowMin, lowMax, highMin, highMax);
  if (AdvanceDivider(g)) ShiftTrace(trace, CrewOf(g, player).dead != 0);
}

void ResetTrace(int* trace) {
  for (int i = 1; i <= kNewest; ++i) trace[i] = kRestLine;
  trace[kDirection] = trace[kTarget] = trace[kRunning] = 0;
}

}  // namespace

void DrawMinimap(Game& g, int player) {
  const int oy = g.shell.playerCount != 2 ? 0 : (player == 1 ? -67 : 191);
  const int* mm = g.h.MinimapImages;
  // The backdrop and the picture over it rely on the origin set by the caller. The cells below use
  // their own origin, which includes oy.
  g.gfx.DrawImage(mm[kMmBack], 802, 69);
  g.gfx.SetBlend(Blend::Alpha);
  g.gfx.SetAlpha(0.75f);
  g.gfx.DrawImage(mm[kMusti], 809, 76);
  g.gfx.SetAlpha(1);
  g.gfx.SetBlend(Blend::Mask);

  g.gfx.SetOrigin(814, static_cast<float>(81 + oy));
  const CrewMember& cm = CrewOf(g, player);
  int cx = 0, cy = 0;
  // The break leaves only the inner loop; a non-zero cx ends the outer one. Columns count from 1,
  // so cx = 0 also means the room is not on the map, and then only the marker is drawn.
  for (int i = 1; i <= kMapColumns && cx == 0; ++i) {
    for (int j = 1; j <= kMapRows; ++j) {
      if (g.map.Minimap(i, j, 1) == cm.room) {
        cx = i, cy = j;
        break;
      }
    }
  }
  if (cx != 0) {
    for (int i = cx - 1; i <= cx + 1; ++i) {
      for (int j = cy - 1; j <= cy + 1; ++j) {
        if (InMap(i, j) && g.map.Minimap(i, j, 1) != 0) DrawMinimapCell(g, i, j, cx, cy);
      }
    }
  }
  // The marker stays over the centre cell and only turns, while the map shifts around it.
  g.gfx.SetRotation(QuadrantRotation(cm.quadrant));
  g.gfx.DrawImage(mm[kMmYou], 36, 36);
  g.gfx.SetRotation(0);
  g.gfx.SetOrigin(0, 0);
}

void DrawCompass(Game& g, int player) {
  const float y = g.shell.playerCount != 2 ? 28.0f : (player == 1 ? 16.0f : 274.0f);
  const CrewMember& cm = CrewOf(g, player);
  if (cm.dead) return;
  g.gfx.SetBlend(Blend::Alpha);
  g.gfx.SetAlpha(0.5f);
  g.gfx.DrawImage(g.h.bald, 512, y);
  g.gfx.SetAlpha(1);
  g.gfx.SetBlend(Blend::Mask);
  g.gfx.SetRotation(QuadrantRotation(cm.quadrant));
  g.gfx.DrawImage(g.h.indicator, 512, y);
  g.gfx.SetRotation(0);
}

void DrawBioTrace(Game& g, int player) {
  if (g.shell.playerCount != 2) {
    // The sample value gives x and the index gives y, so the trace runs down the screen and
    // scrolls upwards. Slot 185 is still being stepped and appears only once it has moved to 184.
    for (int i = 1; i <= 184; ++i) {
      g.gfx.DrawImage(g.h.piste, static_cast<float>(g.render.BioTrace[i] + 335),
                      static_cast<float>(465 + i));
    }
    return;
  }
  const int a = player == 1 ? -70 : 222;
  g.gfx.SetScale(1, 1);
  // The shorter two-player trace shows only the latest 111 samples.
  for (int i = 74; i <= 184; ++i) {
    g.gfx.DrawImage(g.h.piste2, static_cast<float>(a + g.render.BioTraces[player][i] + 316),
                    static_cast<float>(507 + i));
  }
}

void StepBioTraces(Game& g) {
  if (g.shell.playerCount != 2) {
    StepTrace(g, g.render.BioTrace, 1, 4, 20, 44, 60);
    return;
  }
  // Narrower ranges than for one player, still centred on 32. The shared divider depends on both
  // traces being stepped here, in this order.
  for (int p = 1; p <= 2; ++p) StepTrace(g, g.render.BioTraces[p], p, 18, 26, 38, 46);
}

void ResetBioTraces(Game& g) {
  ResetTrace(g.render.BioTrace);
  ResetTrace(g.render.BioTraces[1]);
  ResetTrace(g.render.BioTraces[2]);
  g.render.traceDivider = 0;
}

}  // namespace px
