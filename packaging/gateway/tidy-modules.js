#!/usr/bin/env node
"use strict";
// Readies the gateway's installed modules for the package as Debian expects files to be: no
// npm or editor dotfiles and no .bin links (nothing runs them), a script with a #! line
// executable and every other file not.
//
//   node tidy-modules.js NODE_MODULES
const fs = require("fs");
const path = require("path");

function tidy(folder) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name);
    if (entry.name.startsWith(".")) {
      fs.rmSync(full, { recursive: true, force: true });
    } else if (entry.isDirectory()) {
      tidy(full);
    } else if (entry.isFile()) {
      const head = Buffer.alloc(2);
      const fd = fs.openSync(full, "r");
      const read = fs.readSync(fd, head, 0, 2, 0);
      fs.closeSync(fd);
      fs.chmodSync(full, read === 2 && head.toString("latin1") === "#!" ? 0o755 : 0o644);
    }
  }
}

tidy(process.argv[2]);
