// What the page's tests share: their command line (`--NAME VALUE` pairs) and their checks, each
// named, run in turn, its failure said with its reason and counted (`--only TEXT` runs only the
// checks whose name holds TEXT, while working on one).
"use strict";

function options(argv = process.argv) {
  const args = {};
  for (let i = 2; i < argv.length; i += 2) args[argv[i].replace(/^--/, "")] = argv[i + 1];
  return args;
}

function checks(only) {
  const counts = { passed: 0, failed: 0 };
  async function check(name, fn) {
    if (only && !name.includes(only)) return;
    process.stdout.write(`[ RUN  ] ${name}\n`);
    try { await fn(); counts.passed++; process.stdout.write(`[  OK  ] ${name}\n`); }
    catch (e) { counts.failed++; process.stdout.write(`[ FAIL ] ${name}: ${e.message}\n`); }
  }
  return { check, counts };
}

function expect(cond, message) { if (!cond) throw new Error(message); }

module.exports = { options, checks, expect };
