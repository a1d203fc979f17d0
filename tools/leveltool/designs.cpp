/*
 * Turns boards drawn as text into complete level designs. designLevel finds the level's plan,
 * reads the board cell by cell into four parallel layers (tiles, items, waffle, lock) and counts
 * the blockers on the way. The counts and the plan's goals then become at most four targets and
 * one sentence that puts them into words, so the whole board has to be read before the first
 * target is made. Colours follow from the level number, which is why goals name a colour by its
 * place in the deal. A faulty drawing throws std::runtime_error; a level with no plan gives
 * nullopt.
 */
#include "designs.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "level_facts.h"

namespace leveltool {

namespace {

// A board is drawn one character a cell:
//   '.' a piece   '#' a hole   '|' a cell pieces fall through   '-' a cell left empty
//   'w' 'W' 'M'  a piece on a waffle of 1, 2 or 3 layers
//   'k' a caged piece;  'K' 'q' 'Q' a caged piece on a waffle of 1, 2 or 3 layers
//   'x' a crate   '1' .. '6' a toy mine of that many layers   'L' a lego box
//   'a' a toy   '@' a cell toys leave by (in the bottom row: its column's exit)
//   '^' a rocket launch pad (bottom row)
//   '*' the rainbow piece;  'c' 'r' 'b' 'X' a column, row, bomb and X breaker of the first colour
// Every blocker brings a target asking for all of it; `goals` add the rest.
struct Goal {
  // One of the k constants below. Crate, toy and rocket goals are looked up by type while the
  // board's own targets are built; the other types are added afterwards, in the order the plan
  // lists them.
  int type;
  // For crates and toys this replaces the number drawn on the board: level 14 draws two toys and
  // asks for 4, so more have to come in during play.
  int amount;
  // Read only for item goals, where it has to lie between 1 and the plan's number of colours. It
  // is a place in the list from coloursOf, not a colour number: on level 20 the 4th colour dealt
  // is colour 4, but on level 16 the 1st is colour 3.
  int colour = 0;  // colour pieces: the n-th colour the level deals (from 1)
};

// One level as it is drawn by hand. Everything else in the finished design is worked out from
// these fields and the level number, so changing a level's number also changes its colours and its
// toy.
struct Plan {
  int level;
  // How many of the six colours are dealt. More than 6 would make coloursOf repeat a colour, and a
  // level with rockets needs at least 2, because rockets take the first two.
  int colours;
  // Handed out by designIntent and not used in building the level, so it has to be kept in step
  // with the board by hand.
  const char* intent;
  // Rows from top to bottom, all as wide as the first one; designLevel throws on a row of another
  // width. The last row is special: an exit drawn there is stored as a column, an exit drawn
  // higher up as a cell.
  std::vector<std::string> board;
  // Goals beyond the blockers. Targets have four slots in all, and each kind of blocker on the
  // board takes one, so a board with waffles, cages, lego boxes and toys, as on level 100, has no
  // room for a colour goal.
  std::vector<Goal> goals;
};

// These numbers are written unchanged as the first field of a target, so they are part of the
// level data and can not be renumbered here alone. Waffles, cages, mines and lego boxes have no
// constant because no plan asks for them by goal; their types 4, 9, 12 and 13 stand where the
// board's counts become targets.
constexpr int kScore = 1, kItem = 2, kCrate = 3, kToys = 5, kLine = 6, kBomb = 7, kCross = 8, kRainbow = 10,
              kRocket = 11;

// clang-format off
const std::vector<Plan> kPlans = {
  // 11-15: lego boxes (12), rocket toys (13), the rainbow piece (15)
  {11, 4, "thick waffles packed into the bottom corners: the corners fill only from above, so clear low and wide",
   {".......##",
    "........#",
    ".........",
    ".........",
    ".........",
    ".........",
    "w........",
    "Ww......w",
    "WWw....wW"},
   {{kItem, 25, 1}}},
  {12, 4, "a shelf of lego boxes: each opens only to its own colour cleared beside it, so look for that colour first",
   {".........",
    ".........",
    ".........",
    ".........",
    "..L.L.L.L",
    ".........",
    ".L.L.....",
    "........."},
   {{kItem, 30, 1}}},
  {13, 4, "rockets rise on the two launch pads: clear each with its own colour before the next one takes its place",
   {"##.....##",
    "#.......#",
    ".........",
    ".........",
    ".........",
    ".........",
    ".........",
    "#.......#",
    "##.^.^.##"},
   {{kItem, 30, 1}, {kRocket, 5}}},
  {14, 4, "two toys high on the left over their exits: clear straight under them, not beside them",
   {".a.......",
    "..a......",
    ".........",
    ".........",
    "....|....",
    "....|....",
    ".........",
    ".........",
    ".@@......"},
   {{kToys, 4}, {kItem, 40, 2}}},
  {15, 4, "one rainbow on a patch of two-layer waffles: its clear takes one layer off each, the second is left to groups",
   {"##.....##",
    "#.......#",
    "...WWW...",
    "..WWWWW..",
    "..WW*WW..",
    "..WWWWW..",
    "...WWW...",
    ".........",
    "........."},
   {{kRainbow, 1}, {kItem, 45, 1}, {kItem, 40, 2}}},
  // 16-20: caged waffles (16), breakers that set each other off (18)
  {16, 4, "cages over three-layer waffles: a group frees each cage, and only then do clears wear its waffle",
   {"##....##",
    "#......#",
    "..Q..Q..",
    "...QQ...",
    "...QQ...",
    "..Q..Q..",
    "#......#",
    "##....##"},
   {{kItem, 20, 1}}},
  {17, 4, "crates heaped in the bottom corners under a bridge pieces fall through: break them from the middle out",
   {".........",
    ".........",
    ".........",
    "|||...|||",
    ".........",
    "........x",
    "x......xx",
    "xx....xxx",
    "xxx..xxxx"},
   {{kItem, 25, 2}}},
  {18, 4, "breakers placed in touching pairs: fire one and its partner goes off too, a cross or a double blast",
   {".........",
    ".cr...rc.",
    ".........",
    ".........",
    "....b....",
    "...b.....",
    ".........",
    "xx.....xx",
    "xxx...xxx"},
   {{kLine, 8}, {kBomb, 4}, {kItem, 20, 1}}},
  {19, 4, "toys must come down the comb's open columns, past its teeth, to any cell of the floor: clear under them, not beside them",
   {"a...a....",
    ".........",
    ".........",
    ".#.#.#.#.",
    ".#.#.#.#.",
    ".........",
    ".........",
    ".........",
    "@@@@@@@@@"},
   {{kToys, 3}, {kItem, 40, 3}}},
  {20, 5, "a heart of two-layer waffles walled by mines: open the mines and the waffles can be reached from the sides",
   {"#..###..#",
    "....#....",
    ".........",
    "1.WWWWW.1",
    "1.WWWWW.1",
    "#.WWWWW.#",
    "##.....##",
    "###...###",
    "####.####"},
   {{kItem, 25, 4}}},
  // 21-25: boards fed from the side (25)
  {21, 4, "cages capping the pillars and a row of them low down: free the caps with groups that reach round the pillars",
   {".........",
    "..k...k..",
    "..#...#..",
    ".........",
    "..k.#.k..",
    ".........",
    "..#...#..",
    ".k.k.k...",
    "........."},
   {{kItem, 30, 3}}},
  {22, 4, "lego boxes block the middle column a toy comes down: open them with their colours; whichever way it slips past, the floor takes it",
   {"|||.a.|||",
    "|||...|||",
    "|||...|||",
    ".........",
    "...L.L...",
    "....L....",
    "###...###",
    "###...###",
    "###@@@###"},
   {{kToys, 2}, {kItem, 30, 1}}},
  {23, 4, "a box of crates round a waffle patch: break into the box from above before the waffles can be reached",
   {".........",
    ".........",
    "x.......x",
    "x.xxxxx..",
    "x.WWWWW..",
    "x.WWWWW.x",
    "x.......x",
    "#.......#",
    "##.....##"},
   {{kItem, 20, 2}}},
  {24, 4, "two-layer mines on the funnel's neck: the narrow bottom is fed only past them, so open the neck first",
   {".........",
    ".........",
    ".........",
    "#.......#",
    "##2.2.2##",
    "###...###",
    "###...###",
    "###...###",
    "###...###"},
   {{kBomb, 2}, {kItem, 40, 2}}},
  {25, 5, "fed from the top right down a staircase: new pieces reach the bottom-left waffles last, so bring breakers there",
   {"#####....",
    "####.....",
    "###......",
    "##.......",
    "#........",
    ".........",
    "W..k.k...",
    "WW..k....",
    "WWW......"},
   {{kItem, 20, 2}}},
  // 26-30
  {26, 4, "toys in the castle's outer towers slip off the battlements: clear down the walls and any floor cell takes them",
   {"a#.#.#.#a",
    ".........",
    ".........",
    ".........",
    "...|||...",
    ".........",
    ".........",
    ".........",
    "@@@@@@@@@"},
   {{kToys, 3}, {kItem, 40, 1}}},
  {27, 4, "two-layer waffles across the bottom, under the mouth's holes: line breakers reach them best, so fire them low",
   {".........",
    ".##...##.",
    ".##...##.",
    ".........",
    ".........",
    "#.......#",
    "#.##.##.#",
    "WWWWWWWWW",
    "WWWWWW..."},
   {{kLine, 4}, {kItem, 25, 2}}},
  {28, 4, "a band of crates over two lego boxes: the crates sink as you clear below, so open the boxes before they are buried",
   {".........",
    "..|...|..",
    "..|...|..",
    "..|...|..",
    ".........",
    "xxx.x.xx.",
    "#.L.L.L.#",
    ".........",
    "..L...L.."},
   {{kItem, 25, 1}}},
  {29, 4, "pieces pour in through the open top-right corner; the cages sit on the left, where groups come slowest",
   {"....|||||",
    "....|||||",
    "....|||||",
    ".k.k.....",
    "k.k.k....",
    ".k.......",
    "...2.2...",
    "....2....",
    "........."},
   {{kItem, 40, 2}}},
  {30, 5, "toys down the outer columns while a checker of waffles wants clears everywhere: keep the edges moving",
   {"a......a",
    ".w.w.w.w",
    "w.w.w.w.",
    ".w.kk.w.",
    "w.w..w.w",
    ".w.kk.w.",
    "w.w.w.w.",
    ".w.w.w.w",
    "@......@"},
   {{kToys, 3}, {kItem, 25, 1}}},
  // 31-35: toy mines of many layers (31)
  {31, 4, "four-layer mines in an X: each needs four clears beside it, the centre one through its neighbours' cells",
   {"###...###",
    "##.....##",
    "#..4.4..#",
    "....4....",
    "...4.4...",
    ".........",
    ".........",
    "#.......#",
    "##.....##"},
   {{kItem, 25, 2}}},
  {32, 4, "two islands over a shared floor of waffles: the floor is fed from both sides, so work it from both",
   {"....#....",
    "....#....",
    "....#....",
    "....#....",
    "....|....",
    "....|....",
    ".........",
    "WWWW.WWW.",
    "........."},
   {{kItem, 35, 3}}},
  {33, 4, "a diamond of lego boxes in the bowl, crates along its rim: the crates fall in and crowd the boxes, break them early",
   {"#xxxxxxx#",
    "#.......#",
    "...L.....",
    "..L.L....",
    "...L.....",
    ".........",
    "#.......#",
    "##.....##",
    "###...###"},
   {{kItem, 35, 2}}},
  {34, 4, "a staircase fed from the top left: pieces slide right, so the right end's mines come last; fire line breakers there",
   {"..#######",
    "...######",
    "....#####",
    ".....####",
    "......###",
    ".......##",
    "........#",
    ".........",
    "2.2.2.2.2"},
   {{kLine, 4}, {kItem, 30, 1}}},
  {35, 5, "mines in the ring's four corners and waffles round its rim: bombs made beside them clear both at once",
   {"www...www",
    "w.......w",
    "w.2...2.w",
    "...###...",
    "...###...",
    "...|||...",
    "w.2...2.w",
    "w.......w",
    "www...www"},
   {{kBomb, 2}, {kItem, 30, 2}}},
  // 36-40
  {36, 4, "two-layer waffles in the arrow's head: the shaft is fed only through the head, so clear the head wide",
   {"####.####",
    "###...###",
    "##.WWW.##",
    "#..WWW..#",
    ".........",
    "###...###",
    "###...###",
    "###...###",
    "###...###"},
   {{kItem, 50, 1}}},
  {37, 4, "a low field of crates on a short board: clear where they are thickest, each group beside them counts for several",
   {".........",
    ".........",
    ".........",
    "x.x.x.x.x",
    ".x.x.x.x.",
    "x.x.x....",
    "........."},
   {{kItem, 55, 4}}},
  {38, 4, "a caged spine down a tall board: free the spine to reach the waffles on both its sides; rockets rise at the foot",
   {"#.......#",
    "#.......#",
    "#...k...#",
    "#..WkW..#",
    "#..WkW..#",
    "#..WkW..#",
    "#...k...#",
    "#.......#",
    "#.^...^.#"},
   {{kRocket, 4}, {kItem, 30, 1}}},
  {39, 4, "a mine in the hourglass's waist: the bottom half fills only through it, so pop it and keep the waist clear",
   {".........",
    ".........",
    "#.......#",
    "##.....##",
    "###.2.###",
    "##.....##",
    "#.......#",
    "L.L.L.L.L",
    ".L.L.L.L."},
   {{kItem, 30, 2}}},
  {40, 5, "a castle wall of waffles under two deep mines, cages at its foot: bring breakers up to the wall",
   {"..#...#..",
    ".........",
    "..3....3.",
    "wwwwwwwww",
    "ww.|||.ww",
    "wwwwwwwww",
    "k.k...k.k",
    ".........",
    "........."},
   {{kItem, 30, 1}}},
  // 41-45
  {41, 4, "caged waffles all over and one rainbow: free the cages with groups first, the rainbow then wears every waffle",
   {".........",
    ".q.q.q.q.",
    "..#...#..",
    ".q.q.q.q.",
    "....*....",
    ".q.q.q.q.",
    "..#...#..",
    ".q.q.q.q.",
    "........."},
   {{kRainbow, 1}, {kItem, 30, 2}}},
  {42, 4, "toys down the outer columns past a band of crates: break the band at the edges first",
   {"a.......a",
    ".........",
    "..#...#..",
    "xxxxx....",
    ".........",
    "....#....",
    ".........",
    ".........",
    "@.......@"},
   {{kToys, 4}, {kItem, 30, 1}}},
  {43, 4, "a square frame of three-layer waffles: groups inside the frame wear two of its sides at once",
   {"#......#",
    "........",
    "..MMMM..",
    "..M..M..",
    "..M..M..",
    "..MMM...",
    "........",
    "#......#"},
   {{kItem, 25, 2}}},
  {44, 4, "mines under the comb's teeth: each slot feeds one mine, so clear down the slots",
   {".........",
    ".L.....L.",
    ".#.#.#.#.",
    ".#.#.#.#.",
    ".#.#.#.#.",
    "2.2.2.2.2",
    ".........",
    "..L......",
    "........."},
   {{kItem, 30, 1}}},
  {45, 5, "the heart's waffles behind a V of cages: free the V first, or groups can not reach the heart",
   {"#..|||..#",
    "....#....",
    ".k.....k.",
    "..kWWWk..",
    "...WWW...",
    "#..WWW..#",
    "##.....##",
    "###...###",
    "####.####"},
   {{kItem, 25, 5}}},
  // 46-50
  {46, 4, "lego boxes on the bridge's deck: only the deck's three columns feed them, so bring their colours down the middle",
   {".........",
    ".........",
    ".........",
    "|||...|||",
    "|||L.L|||",
    "...L.....",
    ".........",
    ".........",
    "........."},
   {{kLine, 5}, {kItem, 30, 1}}},
  {47, 4, "cages on the vase's shoulders slow the feed from its neck: free them early, the belly fills only through them",
   {"##.....##",
    "###...###",
    "###...###",
    "##.....##",
    "#.k.k.k.#",
    ".........",
    ".........",
    "#.......#",
    "##.....##"},
   {{kItem, 55, 2}}},
  {48, 4, "crates at the funnel's mouth fall towards its waffled neck: keep the neck clear of them",
   {"xxxxxxxxx",
    ".........",
    ".........",
    ".........",
    "#.......#",
    "##.WWW.##",
    "##.MMM.##",
    "##.Mw..##",
    "##.....##"},
   {{kItem, 30, 1}}},
  {49, 4, "mines on the face's cheeks: bombs made beside them clear two layers at once",
   {".........",
    ".##...##.",
    ".##...##.",
    ".........",
    "2.2...2.2",
    "#.......#",
    "#.#...#.#",
    ".........",
    "........."},
   {{kBomb, 2}, {kItem, 30, 2}}},
  {50, 5, "a cross of caged deep waffles in the middle, lego boxes at the field's corners: free the cross, then wear it",
   {"#.......#",
    ".L.....L.",
    ".........",
    "...WQW...",
    "...QWQ...",
    "...WQW...",
    ".........",
    ".L.....L.",
    "#.......#"},
   {{kItem, 30, 1}}},
  // 51-55
  {51, 4, "toys drop through two pass-through shafts: clear the cells under each shaft to bring them out",
   {"..a..a...",
    "..|..|...",
    "..|..|...",
    "..|..|...",
    ".........",
    ".........",
    "#........",
    ".........",
    "..@..@..."},
   {{kToys, 3}, {kItem, 60, 3}}},
  {52, 4, "fed from the top left, the stairs' far side gets pieces last; the mines sit where the feed and the slope meet",
   {"....#####",
    ".....####",
    "......###",
    ".......##",
    "........#",
    ".....2...",
    "...2...2.",
    "xx...2...",
    "xxx......"},
   {{kItem, 70, 3}}},
  {53, 4, "waffle checkers in the corners of two uneven islands: X breakers made in the middle reach all four",
   {"W.W..#W.W",
    ".W...#.W.",
    "W.W..#W.W",
    ".....#...",
    ".....|...",
    ".........",
    "W.W....W.",
    ".W....W.W",
    "W.W....W."},
   {{kCross, 2}, {kItem, 35, 2}}},
  {54, 4, "lego boxes along the diamond's diagonals, a cage at its heart: read each box's colour before tapping",
   {"###...###",
    "##.....##",
    "#.L...L.#",
    "...L.L...",
    "....k....",
    "...L.L...",
    "#.L...L.#",
    "##.....##",
    "###...###"},
   {{kItem, 35, 1}}},
  {55, 5, "toys must pass the hourglass's waist and the lego boxes under it: open the boxes, then clear the waist",
   {"ww.a...ww",
    ".........",
    "#.......#",
    "##.....##",
    "##.....##",
    "##.L.L.##",
    "#.......#",
    ".........",
    "...@.@..."},
   {{kToys, 3}, {kItem, 35, 2}}},
  // 56-60
  {56, 4, "a staircase fed from the top right: the waffles at its foot on the left get pieces last, so build big groups there",
   {"#######..",
    "######...",
    "#####....",
    "####.....",
    "###......",
    "##.......",
    "#........",
    "WW.......",
    "WWW......"},
   {{kItem, 50, 2}}},
  {57, 4, "deep mines in the bottom corners under an open top-left corner: fire line breakers down the edge columns",
   {"|||||....",
    "|||||....",
    "|||||....",
    ".........",
    ".........",
    ".........",
    ".........",
    "3.3...3.3",
    ".3.....3."},
   {{kLine, 3}, {kItem, 50, 2}}},
  {58, 4, "rows of cages across a short wide board, crates round its edge: big groups through a cage row do both",
   {"x.x.x.x.x",
    ".k.k.k.k.",
    "x.......x",
    "k.k.k.k.k",
    "x.......x",
    ".k.k.k...",
    "x.x.x.x.x"},
   {{kItem, 50, 1}}},
  {59, 4, "the rainbow off the centre of an X of caged waffles: free the X, then fire it to wear them all",
   {"#.......#",
    "..q...q..",
    "...q.q...",
    "...*.....",
    "...q.q...",
    "..q...q..",
    "#.......#",
    "##.....##",
    "###...###"},
   {{kRainbow, 1}, {kItem, 60, 2}}},
  {60, 5, "waffles ring the central hole, mines hold the corners: the hole splits the feed, so keep both sides going",
   {"1...W...1",
    "1..WWW..1",
    "..WW.WW..",
    "..W##.W..",
    "..W##.W..",
    "..W##.W..",
    "..WW.WW..",
    "1..WWW..1",
    "1...W...1"},
   {{kItem, 50, 5}}},
  // 61-65: all six colours (61)
  {61, 6, "six colours on an open board: groups come small, so make each big one count",
   {".........",
    ".........",
    ".........",
    ".........",
    ".........",
    ".........",
    ".........",
    ".........",
    "........."},
   {{kItem, 50, 6}, {kItem, 50, 3}}},
  {62, 5, "rockets rise in the plus's narrow foot, lego boxes on its arms: keep the foot clear so the rockets can be reached",
   {"|||...|||",
    "|||...|||",
    "|||...|||",
    ".........",
    "L.L...L..",
    ".........",
    "###...###",
    "###...###",
    "###^.^###"},
   {{kRocket, 4}, {kItem, 50, 1}}},
  {63, 5, "toys on both sides of a waffle core under a cut top: clear the core's columns and they come down together",
   {"##a..a##",
    "#......#",
    "........",
    "...ww...",
    "...ww...",
    "........",
    "........",
    "@@@@@@@@"},
   {{kToys, 3}, {kItem, 35, 1}}},
  {64, 5, "crates heaped left of the castle's gate: bombs made under the heap break two rows at once",
   {".#.#.#.#.",
    ".........",
    ".........",
    "xxxxxx...",
    ".....|||.",
    "xxx...x..",
    ".........",
    ".........",
    "........."},
   {{kBomb, 2}, {kItem, 50, 1}}},
  {65, 5, "mines down the heart's left side, caged waffles at its centre: free the cages while the mines wear down",
   {"#..###..#",
    "....#....",
    "1........",
    "1.WkWkW..",
    "..W.W.W..",
    "#..WkW..#",
    "##.....##",
    "###...###",
    "####.####"},
   {{kItem, 50, 2}}},
  // 66-70
  {66, 5, "the vase's narrow neck feeds a belly of waffles leaning left: clear the neck and let pieces pour",
   {"##.....##",
    "###...###",
    "###...###",
    "##.....##",
    "#.......#",
    ".WWW.....",
    "WWWWW....",
    "#WWW....#",
    "##.....##"},
   {{kItem, 50, 2}}},
  {67, 5, "lego boxes between the pillars, crates falling from the top: reach the boxes through the gaps",
   {"x.x.x.x.x",
    ".........",
    "..#...#..",
    "L.......L",
    "....#....",
    "..L......",
    ".#.....#.",
    ".........",
    "........."},
   {{kItem, 50, 2}}},
  {68, 5, "toys down the tall board's left edge: column breakers there bring them down at once",
   {"#a......#",
    "#.......#",
    "#.......#",
    "#..|.|..#",
    "#..|.|..#",
    "#.......#",
    "#.......#",
    "#.......#",
    "#@.....@#"},
   {{kToys, 4}, {kLine, 3}, {kItem, 50, 1}}},
  {69, 5, "mines above the comb's teeth and low at its edges: the teeth split the board's feed, so choose slots",
   {".........",
    "..2...2..",
    ".#.#.#.#.",
    ".#.#.#.#.",
    ".........",
    "2........",
    "........2",
    ".........",
    "........."},
   {{kItem, 50, 4}}},
  {70, 5, "a column of waffles through the hourglass's waist, cages above and below: the waist is the only way through",
   {".........",
    "..k.k.k..",
    "#..WWW..#",
    "##.WWW.##",
    "###WWW###",
    "##.WWW.##",
    "#..WWW..#",
    "..k.k....",
    "L.......L"},
   {{kItem, 50, 1}}},
  // 71-75
  {71, 5, "a rainbow on the bridge, caged deep waffles round it: free the cages, then fire the rainbow for a layer off each",
   {".........",
    "..Q...Q..",
    ".........",
    "|||.*.|||",
    "|||...|||",
    ".........",
    "..Q...Q..",
    ".........",
    "...Q.Q..."},
   {{kRainbow, 1}, {kItem, 50, 3}}},
  {72, 5, "a checker of cages in the funnel's mouth: the feed slips between them; free them before the neck runs dry",
   {".........",
    ".k.k.k.k.",
    "k.k.k.k.k",
    "#.k.k.k.#",
    "##.....##",
    "###...###",
    "###...###",
    "###...###",
    "###...###"},
   {{kItem, 50, 1}}},
  {73, 5, "toys come down the face's middle between crate-filled corners: clear the middle, break the crates as they fall in",
   {"...a.a...",
    ".##...##.",
    ".##...##.",
    ".........",
    ".........",
    "#.......#",
    ".........",
    "xx.....xx",
    "xx@@@@@xx"},
   {{kToys, 3}, {kItem, 50, 2}}},
  {74, 5, "two islands feed one floor laid with mines: bombs made on the floor clear two rows of them",
   {"...#.....",
    "...#.....",
    "...#.....",
    "...|.....",
    "...|.....",
    ".........",
    "2.2.2.2.2",
    ".........",
    ".2.2.2.2."},
   {{kBomb, 2}, {kItem, 50, 1}}},
  {75, 5, "toys pass a cross of deep waffles on their way down; lego boxes guard the sides",
   {"##.a.a.##",
    "#.......#",
    "L...M...L",
    "...MMM...",
    "L...M...L",
    ".........",
    ".........",
    ".........",
    "...@.@..."},
   {{kToys, 3}, {kItem, 50, 2}}},
  // 76-80: collectibles that leave through cells inside the board (76)
  {76, 5, "toys leave by the rim cells over the holes: each drops straight to the rim below it, so clear under it",
   {"#.a...a.#",
    "#.......#",
    ".........",
    ".........",
    ".........",
    "@.......@",
    "#@.....@#",
    "##@...@##",
    "###...###"},
   {{kToys, 3}, {kItem, 30, 2}}},
  {77, 5, "waffle blocks on the wide board's flanks: row breakers made in the middle cross both",
   {".........",
    "WWW...WWW",
    "WWW...WWW",
    "WWW......",
    ".........",
    "........."},
   {{kLine, 4}, {kItem, 50, 2}}},
  {78, 5, "fed from the top right, lego boxes on a shelf and cages under it: the shelf splits the feed, open it to reach the cages",
   {"#####....",
    "####.....",
    "###......",
    "##.......",
    "#........",
    ".........",
    ".L.L.L.L.",
    "..k...k..",
    ".k.k.k.k."},
   {{kItem, 50, 1}}},
  {79, 5, "toys drop through the tunnels while crates line the walls: clear under the shafts, break the walls on the way",
   {"x.a...a.x",
    "x.|...|.x",
    "x.|...|.x",
    "x.|...|.x",
    ".........",
    "@........",
    "#........",
    ".........",
    "..@...@.."},
   {{kToys, 4}, {kItem, 50, 2}}},
  {80, 5, "a knot of caged deep waffles ringed by mines: break the ring's mines while freeing the knot's cages",
   {"#.......#",
    ".2..2..2.",
    ".........",
    "...QWQ...",
    ".2.WQW.2.",
    "...QWQ...",
    ".........",
    ".2..2....",
    "........."},
   {{kItem, 50, 1}}},
  // 81-85
  {81, 5, "a ramp down to the right: new pieces slide down the slope, so the floor's far waffles want breakers",
   {"...######",
    "....#####",
    ".....####",
    "......###",
    ".......##",
    "........#",
    ".........",
    "WWWWWWw.."},
   {{kItem, 30, 3}}},
  {82, 5, "toys come in only at the open left, over a shelf of lego boxes they slip between: open the boxes in their way",
   {"a...|||||",
    "....|||||",
    "....|||||",
    ".........",
    ".L.L.L.L.",
    ".........",
    ".........",
    ".........",
    "@@@@....."},
   {{kToys, 4}, {kItem, 50, 1}}},
  {83, 5, "cages in two rings of the octagon: X breakers made in the middle cut across both rings",
   {"##....##",
    "#.k..k.#",
    "..k..k..",
    ".k.kk.k.",
    ".k.kk.k.",
    "..k..k..",
    "#.k..k.#",
    "##....##"},
   {{kCross, 2}, {kItem, 50, 2}}},
  {84, 5, "five-layer mines round the plus's centre cell: every group there hits all four, so keep feeding it",
   {"||.....||",
    "||.....||",
    "||.....||",
    "....5....",
    "...5.5...",
    "....5....",
    "##.....##",
    "###...###",
    "###...###"},
   {{kItem, 30, 4}}},
  {85, 5, "toys leave by the rim of the ring's hole: drop them down the columns above it, lego boxes below wait their colours",
   {"w..a.a..w",
    "w.......w",
    "w..@.@..w",
    "...###...",
    "...###...",
    "...|||...",
    "w.L...L.w",
    "w.......w",
    "www...www"},
   {{kToys, 3}, {kItem, 50, 2}}},
  // 86-90
  {86, 5, "a checker of crates below the castle's gate: pieces come through the gate, so break the middle first",
   {".#.#.#.#.",
    ".........",
    ".........",
    ".........",
    "|||......",
    ".........",
    "x.x.x.x.x",
    ".x.x.x.x.",
    "x.x.x.x.x"},
   {{kItem, 60, 1}}},
  {87, 5, "toys leave by whichever rim cell of the heart they come to rest on, past the waffle core: clear under them",
   {"#a.#.#.a#",
    ".........",
    ".........",
    "...WWW...",
    "@..WWW..@",
    "#@.....@#",
    "##@...@##",
    "###@.@###",
    "####@####"},
   {{kToys, 3}, {kItem, 55, 2}}},
  {88, 5, "mines line the vase's belly: column breakers down its sides reach them",
   {"##.....##",
    "##.....##",
    "###...###",
    "##.....##",
    "#2.....2#",
    "2.......2",
    "2.......2",
    "#2.....2#",
    "##.....##"},
   {{kLine, 4}, {kItem, 55, 1}}},
  {89, 5, "two rainbows among caged pillars: fire one to free the cages, keep the other until the waffles are worn half down",
   {".........",
    "..#.*.#..",
    ".........",
    ".k.k.k.k.",
    "....#....",
    ".k.k.k.k.",
    "..#.*.#..",
    "WWWWWWWWW",
    "........."},
   {{kRainbow, 2}, {kItem, 55, 2}}},
  {90, 5, "a frame of deep waffles with a cage in each side, deep mines outside it: break the cages to open the frame",
   {"3.......3",
    "....3....",
    "..MMkMM..",
    "..M...M..",
    "3.k.|.k.3",
    "..M...M..",
    "..MMkMM..",
    "....3....",
    "3.......3"},
   {{kItem, 55, 1}}},
  // 91-95
  {91, 5, "lego boxes under the bridge, waffles on its top corners: the bridge's middle feeds both",
   {"www...www",
    ".........",
    ".........",
    "||||.....",
    "||||.....",
    ".L.....L.",
    "...L.L...",
    ".........",
    "........."},
   {{kItem, 55, 2}}},
  {92, 5, "toys leave by the funnel's shoulders: whichever column a toy falls in, its rim is where it leaves",
   {"..a...a..",
    ".........",
    ".........",
    "@.......@",
    "#@.....@#",
    "##@...@##",
    "###...###",
    "###...###",
    "###...###"},
   {{kToys, 3}, {kItem, 50, 2}}},
  {93, 5, "waffle checkers above and below the comb: bombs made in its teeth reach both",
   {"w.w.w.w.w",
    ".w.w.w.w.",
    "w.w.w.w.w",
    "#.#.#.#.#",
    "#.#.#.#.#",
    "w.w.w.w.w",
    ".w.w.w.w.",
    "w.w.w....",
    ".w.w....."},
   {{kBomb, 2}, {kItem, 55, 2}}},
  {94, 5, "deep mines on the face's cheeks, crates on its brow: the crates fall onto the cheeks, break them on the way",
   {"xx.....xx",
    ".##...##.",
    ".##...##.",
    "3.......3",
    "..3...3..",
    "#.......#",
    "#.......#",
    ".........",
    "........."},
   {{kItem, 55, 1}}},
  {95, 5, "cages gate the hourglass's waist, two-layer waffles wait at both ends: free the gates or the lower half starves",
   {".........",
    "ww.....ww",
    "#......##",
    "##.k.k###",
    "###...###",
    "##.....##",
    "#.......#",
    "ww.....ww",
    "........."},
   {{kItem, 30, 4}}},
  // 96-100: the last climb
  {96, 5, "lego boxes on two islands and their floor: each island brings its own colours, open the boxes where theirs falls",
   {"....#....",
    "....#....",
    ".L..#..L.",
    "....#....",
    "....|....",
    "L........",
    ".........",
    "..L...L..",
    "........."},
   {{kItem, 50, 3}}},
  {97, 5, "deep mines in the tall board's bottom corners, waffles at its middle: clear low to pop the mines",
   {"#.......#",
    "#.......#",
    "#..WWW..#",
    "#..WWW..#",
    "#..WW...#",
    "#.......#",
    "#.......#",
    "#3.....3#",
    "#.3.....#"},
   {{kItem, 55, 2}}},
  {98, 5, "toys come down the staircase's tall left side while pieces slide down its slope; cages under the slope hold the slide",
   {"a.#######",
    "...######",
    "....#####",
    ".....####",
    "......###",
    ".......##",
    "........#",
    ".k.k.k.k.",
    "@@@@@@@@@"},
   {{kToys, 3}, {kItem, 55, 1}}},
  {99, 5, "deep mines on the corners of an X in the diamond, lego boxes on its sides: an X breaker in the centre hits all five",
   {"||.....||",
    "|.......|",
    "L.......L",
    "..3...3..",
    "....3....",
    "..3...3..",
    "L.......L",
    "|.......|",
    "||.....||"},
   {{kCross, 1}, {kItem, 55, 2}}},
  {100, 6, "everything at once with six colours: waffles and cages in the middle, toys down its sides, lego boxes on the flanks",
   {"..a...a..",
    ".........",
    "..wwwww..",
    "..wkwkw..",
    "L.wwwww.L",
    "..wkwkw..",
    "..wwwww..",
    ".........",
    "@@@@@@@@@"},
   {{kToys, 2}}},
};
// clang-format on

// Colour order rotates from level to level so no colour is always the level's first.
std::vector<int> coloursOf(int level, int count) {
  // A fixed shuffle of the colour numbers 1 to 6, each once, so any run of up to six entries,
  // wrapping at the end, has no repeats.
  static const int order[] = {1, 5, 2, 6, 3, 4};
  std::vector<int> out;
  // Level 11 with 4 colours starts at 11 % 6 = 5 and wraps: entries 5, 0, 1, 2 give colours 4, 1,
  // 5, 2. The next level starts one entry further on. The order matters, since goals, breakers and
  // rockets pick colours by their place in this list.
  for (int k = 0; k < count; ++k) out.push_back(order[(level + k) % 6]);
  return out;
}

// Indexed by colour number. Colours count from 1, so the first entry is only a filler that keeps
// the words in line.
const char* const kColourWords[] = {"", "blue", "green", "orange", "purple", "red", "yellow"};

std::string plural(int n, const std::string& one, const std::string& many) {
  // Only exactly 1 takes the singular: 1 gives "1 cage", 8 gives "8 cages".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Writes lists the way the level's properties hold them, with commas and no spaces: 3 and 5 become
// "3,5". An empty list gives an empty string, so a property set from it is present but has no
// entries.
std::string joined(const std::vector<int>& v) {
  std::string s;
  for (int x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
  return s;
}

// The pointer leads into the constant table, so it stays valid for the whole run. If two plans
// carried the same level number, the first would win and the second would never be used.
const Plan* planOf(int level) {
  for (const Plan& p : kPlans)
    if (p.level == level) return &p;
  // Levels below 11 end up here: the table starts at 11.
  return nullptr;
}

}  // namespace

// Gives an empty string for a level with no plan, so callers need no separate check before using
// the text.
std::string designIntent(int level) {
  const Plan* p = planOf(level);
  return p ? p->intent : "";
}

// Builds the design afresh on each call from the plan alone, with no randomness, so the same level
// gives the same design every time. The checks throw with the level number in the message, because
// a broken drawing is a mistake in the table and not something a caller can work round.
std::optional<LevelDesign> designLevel(int level) {
  const Plan* plan = planOf(level);
  // The empty-board test has to come before the width is taken from the first row, which would not
  // exist.
  if (!plan || plan->board.empty()) return std::nullopt;
  const int rows = static_cast<int>(plan->board.size()), cols = static_cast<int>(plan->board[0].size());
  // Every later loop uses the first row's width for all rows, so a short row would be read past
  // its end and the cells of a long one would be dropped without a word.
  for (const std::string& row : plan->board)
    if (static_cast<int>(row.size()) != cols)
      throw std::runtime_error("level " + std::to_string(level) + ": row \"" + row + "\" is not " +
                               std::to_string(cols) + " wide");

  LevelDesign d;
  const std::vector<int> colours = coloursOf(level, plan->colours);
  // The drawn breakers have no colour of their own in the board text; they take the first colour
  // dealt, which on level 18 is 18 % 6 = 0, so colour 1.
  d.breakerColour = colours[0];
  // Runs from 1 to 9 with the level number. Level 14 gives 14 % 9 = 5, so toy 6. The same number
  // picks the letter its toys are drawn with in the items layer and is the third field of the toy
  // target, so the two have to come from this one value.
  const int toyNumber = 1 + (level % 9);
  // These counts decide which blocker targets the level gets and how large they are. Waffles and
  // mines are counted in layers, the others in pieces.
  int waffleLayers = 0, cages = 0, crates = 0, mineLayers = 0, legos = 0, toys = 0;
  // Exits are kept in two lists because they are stored in two forms: column numbers for the
  // bottom row, cell numbers for anywhere else.
  std::vector<int> exitColumns, exitCells, pads;
  for (int i = 0; i < rows; ++i) {
    // Each of the four strings gets exactly one character per cell, so the same row and column
    // address the same cell in all layers. The search for toy columns further down relies on that.
    std::string tiles, items, waffle, lock;
    for (int j = 0; j < cols; ++j) {
      const char c = plan->board[static_cast<size_t>(i)][static_cast<size_t>(j)];
      // A plain cell unless a case below says otherwise: open tile, a piece to be dealt, no
      // waffle, no cage. Cases change only what differs, so exits and launch pads keep an ordinary
      // piece on top.
      char t = '.', item = '?', w = '-', k = '-';
      switch (c) {
        // Holes and fall-through cells keep their own character in the tiles layer and never hold
        // a piece.
        case '#':
        case '|':
          t = c;
          item = '-';
          break;
        // Unlike a hole, this cell stays an open tile and merely starts with nothing on it.
        case '-':
          item = '-';
          break;
        case 'w':
        case 'W':
        case 'M':
          w = c == 'w' ? '1' : c == 'W' ? '2' : '3';
          break;
        case 'k':
        case 'K':
        case 'q':
        case 'Q':
          // Cage and waffle live in separate layers, so one character sets both. 'Q' becomes a
          // cage with waffle '3' and later adds 1 to the cages and 3 to the waffle layers, while
          // 'k' leaves the waffle layer empty.
          k = 'c';
          w = c == 'k' ? '-' : c == 'K' ? '1' : c == 'q' ? '2' : '3';
          break;
        case 'x':
          item = 'x';
          ++crates;
          break;
        case 'L':
          item = 'L';
          ++legos;
          break;
        case 'a':
          // Toy 6 becomes 'f'. The letter depends on the level and not on the drawing, where every
          // toy is 'a'.
          item = static_cast<char>('a' + toyNumber - 1);
          ++toys;
          break;
        // On level 79, nine columns wide, the exits in the bottom row go in as columns 2 and 6,
        // and the one at the left end of row 5 goes in as cell 5 * 9 + 0 = 45.
        case '@':
          (i == rows - 1 ? exitColumns : exitCells).push_back(i == rows - 1 ? j : i * cols + j);
          break;
        case '^':
          // Only the column is kept, so a pad has to be drawn in the bottom row as the legend
          // says; its row is not stored.
          pads.push_back(j);
          break;
        case '*':
        case 'c':
        case 'X':
          item = c;
          break;
        case 'r':
          item = 'v';
          break;
        case 'b':
          item = 'h';
          break;
        case '.':
          break;
        default:
          // Mines are handled here as a range instead of six cases. The target counts layers,
          // because each one has to be popped: level 84 has four mines of 5, which makes 20.
          if (c >= '1' && c <= '6') {
            item = c;
            mineLayers += c - '0';
            break;
          }
          // An unknown character stops the build, so a slip of the pen in a board does not quietly
          // turn into an ordinary piece.
          throw std::runtime_error("level " + std::to_string(level) + ": no cell is drawn '" + std::string(1, c) + "'");
      }
      // The layer is still a character here, so '0' is taken off to get 1 to 3. Waffles under
      // cages are counted too, as their case sets the same variable.
      if (w != '-') waffleLayers += w - '0';
      cages += k == 'c';
      tiles += t;
      items += item;
      waffle += w;
      lock += k;
    }
    d.tiles.push_back(tiles);
    d.items.push_back(items);
    d.waffle.push_back(waffle);
    d.lock.push_back(lock);
  }

  // One target before it is written out as text. A colour of 0 means that the third field is left
  // out; for toys that field holds the toy number instead of a colour.
  struct Slot {
    int type, amount, colour;
  };
  std::vector<Slot> targets;
  // Grows in step with targets, one phrase for each, so the level's sentence lists the goals in
  // the same order as the slots. A new kind of target has to push to both.
  std::vector<std::string> words;
  // Finds the plan's first goal of a type, which is enough for crates, toys and rockets. Colour
  // goals can appear twice, so they are read by the loop over all goals further down.
  auto goal = [&](int type) -> const Goal* {
    for (const Goal& g : plan->goals)
      if (g.type == type) return &g;
    return nullptr;
  };
  // Blockers come first and in a fixed order, whatever order the plan's goals have. On level 16
  // eight caged three-layer waffles give "clear 24 waffle layers" here and "open 8 cages" next.
  if (waffleLayers) {
    targets.push_back({4, waffleLayers, 0});
    words.push_back("clear " + plural(waffleLayers, "waffle layer", "waffle layers"));
  }
  if (cages) {
    targets.push_back({9, cages, 0});
    words.push_back("open " + plural(cages, "cage", "cages"));
  }
  // A crate goal counts even with no crate drawn; without such a goal, the target is every crate
  // on the board.
  if (crates || goal(kCrate)) {
    const int n = goal(kCrate) ? goal(kCrate)->amount : crates;
    targets.push_back({kCrate, n, 0});
    words.push_back("break " + plural(n, "crate", "crates"));
    d.set("color_toy", 2);
  }
  if (mineLayers) {
    targets.push_back({12, mineLayers, 0});
    words.push_back("pop " + plural(mineLayers, "mine layer", "mine layers"));
  }
  if (legos) {
    targets.push_back({13, legos, 0});
    words.push_back("open " + plural(legos, "lego box", "lego boxes"));
  }
  // The order inside this block matters: exits have to be known before columns can be judged, and
  // the columns before the check that enough toys can come in.
  if (toys || goal(kToys)) {
    // Without a toy goal the level asks for just the toys drawn on it, and none has to come in
    // later.
    const int n = goal(kToys) ? goal(kToys)->amount : toys;
    std::vector<int> exits;
    // Bottom exits become cell numbers so they can be compared with resting places, which are
    // cells. On level 79 columns 2 and 6 of the ninth row become 8 * 9 + 2 = 74 and 78, joined by
    // cell 45.
    for (int c : exitColumns) exits.push_back((rows - 1) * cols + c);
    exits.insert(exits.end(), exitCells.begin(), exitCells.end());
    // A target of toys that have nowhere to leave could never be met.
    if (exits.empty()) throw std::runtime_error("level " + std::to_string(level) + ": toys with no exit");
    // Toys come in over the columns whose toys can only come to rest at an exit.
    std::vector<int> makers;
    // Each column is tried on its own, so one bad column does not rule out its neighbours.
    for (int c = 0; c < cols; ++c) {
      // A toy can not enter over a hole or a fall-through cell in the top row. On level 82 that
      // leaves only the four columns on the left.
      if (d.tiles[0][static_cast<size_t>(c)] != '.') continue;
      // Works out where a toy dropped into this one column may come to rest, on a simplified copy
      // of the board made from the layers just built.
      const ToyPaths paths = toyPaths(rows, cols,
                                      [&](int i, int j) {
                                        const char t = d.tiles[static_cast<size_t>(i)][static_cast<size_t>(j)];
                                        const char item = d.items[static_cast<size_t>(i)][static_cast<size_t>(j)];
                                        // Cages, lego boxes and mines hold their place and block a
                                        // toy. Crates are left out of this list, so the path
                                        // search treats them like ordinary pieces that move out of
                                        // the way.
                                        const bool fixed =
                                            d.lock[static_cast<size_t>(i)][static_cast<size_t>(j)] == 'c' ||
                                            item == 'L' || (item >= '1' && item <= '6');
                                        // A hole or fall-through cell passes on its own character,
                                        // a fixed blocker becomes 'B' and everything else counts
                                        // as open. The tile is tested first, since only open tiles
                                        // can carry a blocker.
                                        return t != '.' ? t : fixed ? 'B' : '.';
                                      },
                                      {c});
      // Every possible resting place has to be an exit: with exits 73 and 74, a column that may
      // also leave a toy at 75 is refused, since that toy could get stuck. The test for an empty
      // list is needed because all_of is true for one, which would accept a column with no resting
      // place at all.
      const bool safe = !paths.restsAt.empty() && std::all_of(paths.restsAt.begin(), paths.restsAt.end(), [&](int k) {
        return std::find(exits.begin(), exits.end(), k) != exits.end();
      });
      if (safe) makers.push_back(c);
    }
    // Having no such column is fine while the toys already on the board cover the target; it is an
    // error only when more are needed.
    if (makers.empty() && n > toys)
      throw std::runtime_error("level " + std::to_string(level) + ": no column toys can safely come in");
    // The two forms of exit go to separate properties. Level 79 gets "2,6" here, as columns, and
    // "45" in collectible_node, as a cell. Writing cell numbers into this one would point to
    // columns the board does not have.
    d.set("collectible_signs", joined(exitColumns));
    d.set("collectible_node", joined(exitCells));
    d.set("collectible_maker", joined(makers));
    d.set("collectible_max", 2);
    // The toy number goes where colour goals have their colour, so level 14 asks for "5,4,6": type
    // 5, four of them, toy 6.
    targets.push_back({kToys, n, toyNumber});
    words.push_back("bring down " + plural(n, "toy", "toys"));
  }
  if (const Goal* g = goal(kRocket)) {
    // One digit for each colour with commas between, so colour c has its digit at index 2 * (c -
    // 1). Level 13 deals 5 and 2 first, which sets indexes 8 and 2 and gives "0,1,0,0,1,0".
    std::string flags = "0,0,0,0,0,0";
    flags[static_cast<size_t>(2 * (colours[0] - 1))] = '1';
    flags[static_cast<size_t>(2 * (colours[1] - 1))] = '1';
    d.set("rocket", flags);
    d.set("rocket_weight", "1,1,1,1,1,1");
    // Pads are only read for a level with a rocket goal, and such a level needs at least one, or
    // its target could not be met.
    if (pads.empty()) throw std::runtime_error("level " + std::to_string(level) + ": rockets with no launch pad");
    // Level 13 draws its pads in columns 3 and 5, which gives "3,5".
    d.set("rocket_maker", joined(pads));
    d.set("rocket_max", 2);
    targets.push_back({kRocket, g->amount, 0});
    words.push_back("launch " + plural(g->amount, "rocket", "rockets"));
  }
  // Goes through all goals, since a plan may ask for two colours: level 15 wants 45 of its first
  // and 40 of its second. Crate, toy and rocket goals match neither branch here, because they
  // already have their targets from above.
  for (const Goal& g : plan->goals) {
    if (g.type == kItem) {
      // Turns the goal's place in the deal into a real colour number. Places count from 1, hence
      // the subtraction. Level 16 deals 3, 4, 1, 5, so its first colour is 3 and the phrase reads
      // "collect 20 orange".
      const int c = colours[static_cast<size_t>(g.colour - 1)];
      targets.push_back({kItem, g.amount, c});
      words.push_back("collect " + std::to_string(g.amount) + " " + kColourWords[c]);
    } else if (g.type == kLine || g.type == kBomb || g.type == kCross || g.type == kRainbow || g.type == kScore) {
      targets.push_back({g.type, g.amount, 0});
      // The last choice stands for points alone, since the condition above lets through only these
      // five types. A type added to that condition needs its own wording here, or it would be
      // described as a score.
      const std::string what = g.type == kLine      ? plural(g.amount, "line breaker", "line breakers")
                               : g.type == kBomb    ? plural(g.amount, "bomb", "bombs")
                               : g.type == kCross   ? plural(g.amount, "X breaker", "X breakers")
                               : g.type == kRainbow ? plural(g.amount, "rainbow", "rainbows")
                                                    : std::to_string(g.amount) + " points";
      words.push_back((g.type == kScore ? "score " : "fire ") + what);
    }
  }
  // Only four slots are written below, so a fifth target would vanish from the level while still
  // being named in its sentence. Level 15 is exactly at the limit with waffles, a rainbow and two
  // colours.
  if (targets.size() > 4)
    throw std::runtime_error("level " + std::to_string(level) + " asks for " + std::to_string(targets.size()) +
                             " targets; a level has four slots");

  std::string flags, weights;
  for (int c = 1; c <= 6; ++c) {
    // Here the order of the deal no longer matters, only whether a colour is in it: level 16 with
    // colours 3, 4, 1, 5 gives "1,0,1,1,1,0".
    const bool on = std::find(colours.begin(), colours.end(), c) != colours.end();
    flags += std::string(c > 1 ? "," : "") + (on ? "1" : "0");
    // All six colours get the same weight, including those that are switched off, so both lists
    // keep six entries.
    weights += std::string(c > 1 ? "," : "") + "1";
  }
  d.set("items", flags);
  d.set("items_weight", weights);
  // A starting value. The tuner later puts its own number, from 10 to 60, into the level file, but
  // it only changes properties the file already has, so this name has to stay.
  d.set("moves", 30);
  // All four slots are set, the unused ones to an empty value, so each design carries the same set
  // of target properties. Level 16 gets "4,24", "9,8" and "2,20,3", and its fourth stays empty.
  for (size_t k = 0; k < 4; ++k) {
    std::string v;
    if (k < targets.size()) {
      v = std::to_string(targets[k].type) + "," + std::to_string(targets[k].amount);
      // Colours and toys count from 1, so 0 can safely mean that there is no third field.
      if (targets[k].colour) v += "," + std::to_string(targets[k].colour);
    }
    d.set("target_" + std::to_string(k + 1), v);
  }
  // Placeholder stars; the balancing bot sets them from measured games.
  d.set("score_star_1", 1000);
  d.set("score_star_2", 2000);
  d.set("score_star_3", 3000);
  // Cycles through 1 to 6 with the level number: level 14 gives 3, level 18 gives 1.
  d.set("doll", 1 + level % 6);
  std::string label;
  for (size_t k = 0; k < words.size(); ++k) {
    std::string w = words[k];
    // Only the first phrase starts with a capital. The cast to unsigned char is there because
    // toupper is undefined for negative values, which a plain char may hold.
    if (k == 0) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
    // Commas between phrases and "and" before the last: "Clear 24 waffle layers, open 8 cages and
    // collect 20 orange". The first phrase is tested first, so a level with one target gets no
    // stray "and".
    label += (k == 0 ? "" : k + 1 == words.size() ? " and " : ", ") + w;
  }
  d.set("target_lbl", label);
  return d;
}

}  // namespace leveltool
