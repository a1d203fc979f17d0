#!/usr/bin/env python3
# Plays the game through its driver with a seeded bot and writes every command and answer, one
# log per session: three levels in one process, with pre-level boosters, in-level boosters,
# quick taps, taps on single pieces and idle time among the taps. Two builds that play the same
# games write the same logs (compare_builds.sh runs both).
# usage: driver_sessions.py GAME OUTDIR SESSION...
import json, random, subprocess, sys, os, tempfile, shutil

GAME = sys.argv[1]; OUT = sys.argv[2]; SESSIONS = [int(s) for s in sys.argv[3:]]

def groups(st):
    rows, cols = st['rows'], st['columns']
    cells = {(c['i'], c['j']): c for c in st['cells']}
    seen = set(); out = []
    nonmatch = {'ITEM_COLORCONE', 'BREAKABLE'}
    def matchable(c):
        t = c['item']
        if t is None: return False
        if t in nonmatch or t.startswith('MINE') or t.startswith('ROCK_CANDY'): return False
        if t.startswith('COLLECTIBLE_'):
            n = int(t.split('_')[1]); return n >= 10
        return True
    for (i, j), c in sorted(cells.items()):
        if (i, j) in seen or not matchable(c): continue
        col = c['color']; stack = [(i, j)]; g = []
        seen.add((i, j))
        while stack:
            p = stack.pop(); g.append(p)
            for d in ((0,1),(1,0),(0,-1),(-1,0)):
                q = (p[0]+d[0], p[1]+d[1])
                if q in cells and q not in seen and matchable(cells[q]) and cells[q]['color'] == col:
                    seen.add(q); stack.append(q)
        if len(g) >= 2: out.append(sorted(g))
    return out

def specials(st):
    return [(c['i'], c['j']) for c in st['cells'] if c['item'] and (c['item'] == 'ITEM_COLORCONE' or any(c['item'].endswith(s) for s in ('_COLUMN','_ROW','_BOMB','_Cross')))]

def pieces(st):
    return [(c['i'], c['j']) for c in st['cells'] if c['item']]

def run_session(s):
    rng = random.Random(s)
    data = tempfile.mkdtemp(prefix='drvbot')
    p = subprocess.Popen([GAME, '--headless', '--driver', '--seed', str(s), '--clock', '1797019200000', '--data-dir', data],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
    log = []
    def cmd(c):
        line = json.dumps(c)
        p.stdin.write(line + '\n'); p.stdin.flush()
        ans = p.stdout.readline()
        log.append(line); log.append(ans.rstrip('\n'))
        return json.loads(ans)
    levels = [rng.randint(1, 100) for _ in range(3)]
    for k, level in enumerate(levels):
        load = {'cmd': 'load', 'level': level, 'seed': s * 10 + k}
        r = rng.random()
        if r < 0.2: load['begin'] = {'beginFiveMoves': True, 'beginRainbow': rng.random() < 0.7, 'beginBombBreaker': rng.random() < 0.7}
        if rng.random() < 0.2: load['config'] = {'hintDelay': rng.choice([0.5, 1.0, 2.0]), 'swapTime': rng.choice([0.1, 0.2, 0.3])}
        if rng.random() < 0.1: load['config'] = dict(load.get('config', {}), showHint=False)
        a = cmd(load)
        if not a.get('ok'): continue
        st = cmd({'cmd': 'settle', 'state': True})['state']
        for step in range(rng.randint(15, 45)):
            if st.get('popups') and any(n.startswith('Win') or n.startswith('Lose') for n in st['popups']): break
            if st['moveLeft'] <= 0: break
            x = rng.random()
            gs = groups(st)
            if x < 0.06:
                kind = rng.choice(['SINGLE_BREAKER', 'ROW_BREAKER', 'COLUMN_BREAKER', 'RAINBOW_BREAKER', 'OVEN_BREAKER'])
                cmd({'cmd': 'booster', 'type': kind, 'count': 2})
                ps = pieces(st)
                if ps:
                    t = rng.choice(ps); cmd({'cmd': 'tap', 'i': t[0], 'j': t[1]})
                    if kind == 'OVEN_BREAKER':
                        t = rng.choice(ps); cmd({'cmd': 'tap', 'i': t[0], 'j': t[1]})
            elif x < 0.12:
                cmd({'cmd': 'run', 'seconds': rng.choice([1.5, 3, 6.5])})
            elif x < 0.2:
                ps = pieces(st)
                if ps:
                    t = rng.choice(ps); cmd({'cmd': 'tap', 'i': t[0], 'j': t[1], 'quick': rng.random() < 0.5})
            elif x < 0.3 and specials(st):
                t = rng.choice(specials(st)); cmd({'cmd': 'tap', 'i': t[0], 'j': t[1]})
            elif gs:
                g = max(gs, key=len) if rng.random() < 0.6 else rng.choice(gs)
                t = rng.choice(g); cmd({'cmd': 'tap', 'i': t[0], 'j': t[1]})
            else:
                cmd({'cmd': 'run', 'seconds': 2})
            if rng.random() < 0.15:
                cmd({'cmd': 'run', 'seconds': rng.choice([0.05, 0.3, 0.7]), 'state': True})
            st = cmd({'cmd': 'settle', 'state': True})['state']
        cmd({'cmd': 'run', 'seconds': 3})
        cmd({'cmd': 'audio'})
        cmd({'cmd': 'state'})
        cmd({'cmd': 'player'})
    cmd({'cmd': 'quit'})
    p.wait()
    shutil.rmtree(data, ignore_errors=True)
    with open(os.path.join(OUT, 'session_%d.log' % s), 'w') as f:
        f.write('\n'.join(log) + '\n')

for s in SESSIONS: run_session(s)
