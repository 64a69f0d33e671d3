// The web page's player reads a board as the program does: its copy of the
// partner rule and of the thick-pen test against the table the program's own
// rules are held to (tests/data/eventpairs.json). Needs node only.

import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const playerPath = join(root, 'export', 'web', 'player.js');
const table = JSON.parse(readFileSync(join(root, 'tests', 'data', 'eventpairs.json'), 'utf8'));

// The player loaded alone hands over its rules instead of playing.
const sandbox = { module: { exports: {} } };
vm.runInNewContext(readFileSync(playerPath, 'utf8'), sandbox, { filename: playerPath });
const { isThick, partnersOf } = sandbox.module.exports;

const KINDS = {
  PEN: 1, THICKPEN: 2, LINE: 3, CIRCLE: 4, GRID: 5, ERASE: 6, POINTER: 7, THICKLINE: 9,
  LINESTART: 10, ANCHOR: 11, ENDMARK: 12, THICKCIRCLE: 13, IMAGE: 14,
};
const PHASES = { NONE: 0, DOWN: 1, DRAG: 2, UP: 3 };

function codeOf(token, names) {
  if (token in names) return names[token];
  if (!/^-?\d+$/.test(token)) throw new Error(`the table names no such kind or phase: ${token}`);
  return Number(token);
}

const failures = [];
for (const c of table.cases) {
  const kinds = [], phases = [];
  for (const event of c.events) {
    const [kind, phase] = event.split(' ');
    kinds.push(codeOf(kind, KINDS));
    phases.push(codeOf(phase, PHASES));
  }
  // The page packs an unknown kind as 0 and an unknown phase as none; the
  // rule must take them as it takes those, so they go in as they are.
  const got = Array.from(partnersOf(kinds, phases));
  if (got.length !== c.partners.length || got.some((p, i) => p !== c.partners[i]))
    failures.push(`${c.what}: partners ${JSON.stringify(got)}, the table says ${JSON.stringify(c.partners)}`);
}
for (const [kind, thick] of table.thickness) {
  const got = isThick(codeOf(kind, KINDS));
  if (got !== thick) failures.push(`kind ${kind}: thick ${got}, the table says ${thick}`);
}

if (table.cases.length === 0 || table.thickness.length === 0) failures.push('the table holds no cases');
if (failures.length > 0) {
  for (const f of failures) console.error(f);
  process.exit(1);
}
console.log(`${table.cases.length} Event sequences and ${table.thickness.length} kinds read as the program reads them`);
