#!/usr/bin/python3
"""How far the tilt plan can be trusted, over fixed-seed random draws measured as a user measures:
phase, Q and P uniform; psi off by a normal error of 0.5 degrees, rho by 2 %; G read within
+-15 degrees; readings at G and at trace row 1, each axis off by 0.35 degrees.

- with G named (g=): the share of draws whose reading is matched to row 1;
- without it: the share of draws whose readings are matched to the wrong rows, and of those the
  share whose plan says it is ambiguous;
- the plan from G and eta alone, exact inputs: the largest angle between a planned reading's beam
  and the zone axis, the crystal placed on the holder by rotation matrices, not the plan's formulas.

Usage: PYTHONPATH=build/python bench/plan_accuracy.py [draws]"""
import math
import random
import sys

import pelorantis

DEG = math.pi / 180
TAU = (1 + 5 ** 0.5) / 2
Q_FACTOR = {1: 1 / TAU, 2: 1.0, 3: TAU, 4: TAU * TAU}
Q_SYMBOL = {1: 't', 2: '1', 3: '1/t', 4: '1/tt'}


def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def transposed(m):
    return [[m[j][i] for j in range(3)] for i in range(3)]


def holder(tx, ty):
    """Specimen to column at reading (tx, ty): outer x fixed in the column, inner y turned with it."""
    cx, sx, cy, sy = math.cos(tx * DEG), math.sin(tx * DEG), math.cos(ty * DEG), math.sin(ty * DEG)
    return mat_mul([[1, 0, 0], [0, cx, -sx], [0, sx, cx]], [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]])


def beam(tx, ty):
    return apply(transposed(holder(tx, ty)), [0, 0, 1])


def reading(axis):
    if axis[2] < 0:
        axis = [-c for c in axis]
    r = (math.asin(max(-1.0, min(1.0, axis[1]))) / DEG, math.atan2(-axis[0], axis[2]) / DEG)
    assert abs(apply(holder(*r), axis)[2] - 1) < 1e-9
    return r


def axis_angle(a, b):
    cross = [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
    return math.atan2(math.sqrt(sum(c * c for c in cross)), abs(sum(x * y for x, y in zip(a, b)))) / DEG


class Crystal:
    """G recorded at reading g, the ten-fold row at eta on the screen, V at psi from the in-plane row."""

    def __init__(self, g, eta, psi):
        back = transposed(holder(*g))
        x = apply(back, [0, 0, 1])
        z = apply(back, [math.cos(eta * DEG), math.sin(eta * DEG), 0])
        y = [z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]]
        self.frame, self.psi = (x, y, z), psi

    def zone_axis(self, k, side):
        """Row k's zone axis on the trace (perpendicular to V), in the mirror plane at side * 18k."""
        phi = side * 18 * k * DEG
        theta = math.atan2(math.sin(self.psi * DEG), -side * abs(math.sin(phi)) * math.cos(self.psi * DEG))
        c = (math.sin(theta) * math.cos(phi), math.sin(theta) * math.sin(phi), math.cos(theta))
        return [sum(c[i] * self.frame[i][j] for i in range(3)) for j in range(3)]


def alpha(phase, q, p):
    return math.atan(2.5 * Q_FACTOR[q] * p / (4.236 * phase)) / DEG


def main():
    draws = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
    rng = random.Random(20270102)
    named_right = first = 0
    wrong = wrong_marked = 0
    done = 0
    while done < draws:
        phase, q = rng.randint(1, 8), rng.randint(1, 4)
        p = rng.randint(1, 4 * phase)
        a = alpha(phase, q, p)
        crystal = Crystal((rng.uniform(-15, 15), rng.uniform(-15, 15)), rng.uniform(0, 360), a)
        g = crystal.frame[0]
        noisy = lambda r: (r[0] + rng.gauss(0, 0.35), r[1] + rng.gauss(0, 0.35))
        g_read = noisy(reading(g))
        row1 = noisy(reading(crystal.zone_axis(1, rng.choice((1, -1)))))
        if max(abs(c) for c in g_read + row1) > 90:
            continue  # a reading no holder gives: draw again
        done += 1
        psi = min(90.0, max(0.0, a + rng.gauss(0, 0.5)))
        rho = p / math.sin(a * DEG) * math.exp(rng.gauss(0, 0.02))
        name = 'T%d' % (2 * phase)
        truth = lambda result: next(h for h in result['ranking'] if h['qNumber'] == q and h['p'] == p)
        with_g = pelorantis.match(name, psi=psi, rho=rho, tilts=[row1], g=g_read)
        first += with_g['ranking'][0]['qNumber'] == q and with_g['ranking'][0]['p'] == p
        named_right += truth(with_g)['tiltRows'] == [1]
        without = truth(pelorantis.match(name, psi=psi, rho=rho, tilts=[g_read, row1]))
        if without['tiltRows'] != [0, 1]:
            wrong += 1
            wrong_marked += len(without['assignments']) > 1

    worst = 0.0
    for _ in range(draws // 2):
        phase, q = rng.randint(1, 8), rng.randint(1, 4)
        p = rng.randint(1, 4 * phase)
        name = 'T%d' % (2 * phase)
        a = next(h['alphaDegrees'] for h in pelorantis.match(name, psi=45)['ranking']
                 if h['qNumber'] == q and h['p'] == p)
        g, eta = (rng.uniform(-15, 15), rng.uniform(-15, 15)), rng.uniform(0, 360)
        crystal = Crystal(g, eta, a)
        result = pelorantis.match(name, psi=a, g=g, eta=eta)
        if result['ranking'][0]['qNumber'] != q or result['ranking'][0]['p'] != p:
            continue
        rows = result['plan']['rows']
        sides = [max(axis_angle(beam(r['holder']['tx'], r['holder']['ty']), crystal.zone_axis(r['row'], s))
                     for r in rows) for s in (1, -1)]
        worst = max(worst, min(sides))

    print('with G named: row 1 matched in %.2f %% of %d draws (truth first in %.2f %%)'
          % (100 * named_right / draws, draws, 100 * first / draws))
    print('without G: %d draws matched to the wrong rows, %d of them (%.1f %%) marked ambiguous'
          % (wrong, wrong_marked, 100 * wrong_marked / max(1, wrong)))
    print('plan from G and eta: largest error %.2e degrees over %d draws' % (worst, draws // 2))


if __name__ == '__main__':
    main()
