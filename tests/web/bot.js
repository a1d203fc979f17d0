// The browser test's and the benchmark's player: taps what a player trying to win would.
'use strict';

// A breaker when there is one, else the biggest group of one colour that a target still wants
// (else the biggest at all): what a player trying to win would tap.
function chooseTap(state) {
  const breaker = state.cells.find(c => /_(COLUMN|ROW|BOMB)$|^ITEM_COLORCONE$/.test(c.item) && c.cage === 'NONE');
  if (breaker) return { i: breaker.i, j: breaker.j };
  const colour = new Map();
  for (const c of state.cells) {
    if (/box$/i.test(c.item) && c.color > 0 && c.cage === 'NONE') colour.set(c.i + ',' + c.j, c.color);
  }
  const wanted = new Set(state.targets.filter(t => t.type === 'ITEM' && t.left > 0).map(t => t.color));
  const seen = new Set();
  let best = null;
  for (const [key, col] of colour) {
    if (seen.has(key)) continue;
    const group = [];
    const stack = [key];
    seen.add(key);
    while (stack.length) {
      const k = stack.pop();
      group.push(k);
      const [i, j] = k.split(',').map(Number);
      for (const [di, dj] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
        const n = (i + di) + ',' + (j + dj);
        if (!seen.has(n) && colour.get(n) === col) {
          seen.add(n);
          stack.push(n);
        }
      }
    }
    if (group.length < 2) continue;
    const score = group.length + (wanted.has(col) ? 1000 : 0);
    if (!best || score > best.score) best = { score, cell: group[0] };
  }
  if (!best) return null;
  const [i, j] = best.cell.split(',').map(Number);
  return { i, j };
}

module.exports = { chooseTap };
