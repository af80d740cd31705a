"use strict";
// Files that hold a password: readable by the gateway's user alone, as the station's own
// plant-password file is. A file others may read is refused rather than used, so that a copy
// made with the wrong mode is found at once and not months later.
const fs = require("fs");

function readSecretFile(path, what) {
  let stat;
  try {
    stat = fs.statSync(path);
  } catch (error) {
    throw new Error(`the ${what} file ${path} cannot be read: ${error.code || error.message}`);
  }
  if (!stat.isFile()) throw new Error(`the ${what} file ${path} is not a file`);
  if ((stat.mode & 0o077) !== 0) {
    const mode = (stat.mode & 0o777).toString(8).padStart(4, "0");
    throw new Error(
      `the ${what} file ${path} may be read by others (mode ${mode}); make it readable by the gateway's user alone (chmod 600)`,
    );
  }
  try {
    return fs.readFileSync(path, "utf8");
  } catch (error) {
    throw new Error(`the ${what} file ${path} cannot be read: ${error.code || error.message}`);
  }
}

// The password is the file's first line, as `windrelctl settings set-password plant` keeps it.
function readPasswordFile(path) {
  return readSecretFile(path, "password").split(/\r?\n/)[0];
}

// The OPC UA users: one `name:password` a line; empty lines and lines starting with # are
// skipped. The password is everything after the first colon.
function readUsersFile(path) {
  const users = new Map();
  const lines = readSecretFile(path, "users").split(/\r?\n/);
  lines.forEach((line, index) => {
    if (line.trim() === "" || line.startsWith("#")) return;
    const colon = line.indexOf(":");
    if (colon <= 0 || colon === line.length - 1) {
      throw new Error(`the users file ${path}, line ${index + 1}: write name:password`);
    }
    const name = line.slice(0, colon);
    if (users.has(name)) throw new Error(`the users file ${path}, line ${index + 1}: ${name} is there twice`);
    users.set(name, line.slice(colon + 1));
  });
  if (users.size === 0) throw new Error(`the users file ${path} names no user`);
  return users;
}

module.exports = { readSecretFile, readPasswordFile, readUsersFile };
