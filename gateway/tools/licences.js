#!/usr/bin/env node
"use strict";
// Lists every module in node_modules with its licence, and ends with 1 when one is not known to
// be compatible with GPL-3.0-or-later (or says none). Run after `npm ci`; LICENSING.md lists
// what it prints.
const fs = require("fs");
const path = require("path");

// Licences compatible with GPL-3.0-or-later, as SPDX ids.
const COMPATIBLE = new Set([
  "MIT",
  "ISC",
  "BSD-2-Clause",
  "BSD-3-Clause",
  "Apache-2.0",
  "0BSD",
  "CC0-1.0",
  "Unlicense",
  "BlueOak-1.0.0",
  "Python-2.0",
  "LGPL-3.0-or-later",
  "GPL-3.0-or-later",
]);

// Modules whose package.json names no licence, read from their own files; a new version is
// read again before it is added here.
const READ_FROM_FILES = new Map([
  ["dequeue@1.0.5", "BSD-2-Clause"], // its LICENSE
  ["humanize@0.0.9", "MIT"], // its LICENSE
  ["precond@0.2.3", "MIT"], // its README's "License"
]);

function licenceOf(manifest) {
  const read = READ_FROM_FILES.get(`${manifest.name}@${manifest.version}`);
  if (read) return read;
  if (typeof manifest.license === "string") return manifest.license;
  if (manifest.license && typeof manifest.license.type === "string") return manifest.license.type;
  if (Array.isArray(manifest.licenses)) return manifest.licenses.map((l) => l.type ?? l).join(" OR ");
  return "";
}

// An SPDX expression is compatible when every AND term is, and some OR term is.
function compatible(expression) {
  const text = expression.replace(/[()]/g, " ").trim();
  if (text === "") return false;
  return text.split(/\s+OR\s+/).some((alternative) =>
    alternative.split(/\s+AND\s+/).every((term) => COMPATIBLE.has(term.trim())),
  );
}

function walk(folder, found) {
  if (!fs.existsSync(folder)) return;
  for (const entry of fs.readdirSync(folder)) {
    if (entry.startsWith(".")) continue;
    const full = path.join(folder, entry);
    if (entry.startsWith("@")) {
      walk(full, found);
      continue;
    }
    const manifestFile = path.join(full, "package.json");
    if (!fs.existsSync(manifestFile)) continue;
    const manifest = JSON.parse(fs.readFileSync(manifestFile, "utf8"));
    found.push({ name: manifest.name, version: manifest.version, licence: licenceOf(manifest) });
    walk(path.join(full, "node_modules"), found);
  }
}

const root = process.argv[2] ?? path.join(__dirname, "..", "node_modules");
const modules = [];
walk(root, modules);
modules.sort((a, b) => a.name.localeCompare(b.name) || a.version.localeCompare(b.version));
let refused = 0;
for (const { name, version, licence } of modules) {
  const ok = compatible(licence);
  if (!ok) refused += 1;
  process.stdout.write(`| ${name} | ${version} | ${licence || "(none given)"} |${ok ? "" : " NOT COMPATIBLE"}\n`);
}
process.stderr.write(`${modules.length} modules, ${refused} not known to be compatible with GPL-3.0-or-later\n`);
process.exit(refused === 0 ? 0 : 1);
