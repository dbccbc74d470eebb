#!/usr/bin/python3
"""The micrograph read without clicks beside the three clicks of the measure panel, on the same
synthetic patterns: how often the true (Q, P) ranks first, by phase and with the odd 00l absent.

Three clicks: the beam, the first spot of the ten-fold row a user sees (002 when the odd 00l are
absent) and V, each 3 px off in a random direction, snapped with the panel's snap as it was before
the page found the spots itself (web/pattern_image.js of commit c1425f7, its default window of
11 px, run in node), psi and rho with their sigma
from pelorantis.measure_points (pixel error 1), ranked by pelorantis.match with the panel's default
uncertainties (0.5 degrees, 2 %, not below the clicks'). Without clicks: pelorantis-batch --image
--phase --spot V.

Usage: PYTHONPATH=build/python bench/accuracy/three_click_compare.py BUILD [COUNT [FIRST_SEED]]"""
import collections
import json
import math
import os
import random
import subprocess
import sys
import tempfile

import pelorantis

build = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
first = int(sys.argv[3]) if len(sys.argv) > 3 else 200000
root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SNAP = """
const fs = require('fs');
const PatternImage = require(process.argv[2]);
const job = JSON.parse(fs.readFileSync(0, 'utf8'));
const bytes = fs.readFileSync(job.raw);
const samples = new Float32Array(job.width * job.height);
for (let i = 0; i < samples.length; i++) samples[i] = bytes[2 * i] | (bytes[2 * i + 1] << 8);
const image = PatternImage.fromSamples(job.width, job.height, samples, 1, 'synthetic');
console.log(JSON.stringify(job.clicks.map(([x, y]) => {
  const found = PatternImage.snap(image, x, y, 11);
  return found ? [found.x, found.y] : [x, y];
})));
"""

clicks = collections.Counter()
noclicks = collections.Counter()
total = collections.Counter()
rng = random.Random(first)
with tempfile.TemporaryDirectory() as scratch:
    png, raw = os.path.join(scratch, "g.png"), os.path.join(scratch, "g.raw")
    snap = os.path.join(scratch, "snap.js")
    with open(snap, "w") as f:
        f.write(SNAP)
    panel = os.path.join(scratch, "pattern_image.js")
    with open(panel, "w") as f:
        f.write(subprocess.run(["git", "-C", root, "show", "c1425f7:web/pattern_image.js"], capture_output=True,
                               text=True, check=True).stdout)
    for seed in range(first, first + count):
        truth = json.loads(subprocess.run([os.path.join(build, "make_micrograph"), png, str(seed), raw],
                                          capture_output=True, text=True, check=True).stdout)
        kinds = [truth["phase"]] + (["odd 00l absent"] if truth["oddAbsent"] else [])
        for kind in kinds + ["all"]:
            total[kind] += 1

        def off(point):
            angle = rng.uniform(0, 2 * math.pi)
            return [point[0] + 3 * math.cos(angle), point[1] + 3 * math.sin(angle)]

        job = {"raw": raw, "width": truth["width"], "height": truth["height"],
               "clicks": [off(truth["origin"]), off(truth["r"]), off(truth["v"])]}
        snapped = json.loads(subprocess.run(["node", snap, panel],
                                            input=json.dumps(job), capture_output=True, text=True,
                                            check=True).stdout)
        try:
            m = pelorantis.measure_points(*[tuple(p) for p in snapped])
            m["sigma"] = max(m["sigma"], 0.5)
            m["sigma_ratio"] = max(m["sigma_ratio"], 0.02)
            best = pelorantis.match(truth["phase"], **m)["ranking"][0]
            right = best["qNumber"] == truth["q"] and best["p"] == truth["p"]
        except ValueError:
            right = False
        for kind in kinds + ["all"]:
            clicks[kind] += right

        batch = subprocess.run([os.path.join(build, "pelorantis-batch"), "--image", png, "--phase", truth["phase"],
                                "--spot", "%f,%f" % tuple(truth["v"]), "--json", "-"], capture_output=True, text=True)
        right = False
        if batch.returncode == 0:
            ranking = json.loads(batch.stdout)["ranking"]
            right = ranking is not None and ranking["ranking"][0]["qNumber"] == truth["q"] and \
                ranking["ranking"][0]["p"] == truth["p"]
        for kind in kinds + ["all"]:
            noclicks[kind] += right

order = ["T%d" % (2 * n) for n in range(1, 9)] + ["odd 00l absent", "all"]
print("%-16s %8s %14s %14s" % ("patterns", "count", "three clicks", "without clicks"))
for kind in order:
    if total[kind]:
        print("%-16s %8d %13.1f%% %13.1f%%" % (kind, total[kind], 100 * clicks[kind] / total[kind],
                                                100 * noclicks[kind] / total[kind]))
