// One-off extraction of country outlines for the map puzzles.
// Run from a folder where the npm packages world-atlas@2.0.2 and topojson-client@3.1.0 are
// installed:  node extract_geo.mjs path/to/node_modules > content/geo/countries.json
// The build never runs this; it reads the committed extract.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
const modules = process.argv[2] || 'node_modules';
const require = createRequire(modules + '/');
const topo = require('topojson-client');
const world = JSON.parse(readFileSync(modules + '/world-atlas/countries-50m.json', 'utf8'));
const fc = topo.feature(world, world.objects.countries);
const round = v => Math.round(v * 20) / 20;   // 0.05 degree is finer than any map we draw
const out = {};
for (const f of fc.features) {
  if (!f.geometry) continue;
  const polys = f.geometry.type === 'Polygon' ? [f.geometry.coordinates] : f.geometry.coordinates;
  const rings = [];
  for (const p of polys) {
    const ring = p[0];           // outer ring only: holes do not matter at these scales
    const pts = [];
    let last = null;
    for (const [lon, lat] of ring) {
      const q = [round(lon), round(lat)];
      if (last && last[0] === q[0] && last[1] === q[1]) continue;
      pts.push(q); last = q;
    }
    if (pts.length >= 4) rings.push(pts.flat());
  }
  if (rings.length) out[f.properties.name] = rings;
}
const names = Object.keys(out).sort();
process.stdout.write('{\n' + names.map(n => JSON.stringify(n) + ':' + JSON.stringify(out[n])).join(',\n') + '\n}\n');
