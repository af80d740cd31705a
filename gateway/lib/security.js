"use strict";
// Who may open the gateway's endpoints. Unsecured endpoints (security None, anonymous) are
// offered only while the gateway listens on loopback, where only this machine's programs reach
// it; on any other address only Basic256Sha256 with Sign or SignAndEncrypt, and a user name and
// password from the users file.
const crypto = require("crypto");
const net = require("net");
const opcua = require("node-opcua");

function isLoopback(host) {
  if (host === "localhost") return true;
  if (net.isIPv4(host)) return host.startsWith("127.");
  if (net.isIPv6(host)) return host === "::1" || /^::ffff:127\./i.test(host);
  return false;
}

function sameSecret(a, b) {
  // Equal-length digests, so that the comparison takes as long whatever the guess.
  const digest = (text) => crypto.createHash("sha256").update(String(text), "utf8").digest();
  return crypto.timingSafeEqual(digest(a), digest(b));
}

// `users`: a Map of name to password, or null. `onRefused(name)` hears every refused login.
function endpointSecurity(host, users, onRefused) {
  const loopback = isLoopback(host);
  if (!loopback && !users) {
    throw new Error(
      `the gateway listens on ${host}, beyond this machine, and needs a usersFile of name:password lines for its clients`,
    );
  }
  const { MessageSecurityMode, SecurityPolicy } = opcua;
  const security = loopback
    ? {
        securityModes: [MessageSecurityMode.None, MessageSecurityMode.Sign, MessageSecurityMode.SignAndEncrypt],
        securityPolicies: [SecurityPolicy.None, SecurityPolicy.Basic256Sha256],
        allowAnonymous: true,
      }
    : {
        securityModes: [MessageSecurityMode.Sign, MessageSecurityMode.SignAndEncrypt],
        securityPolicies: [SecurityPolicy.Basic256Sha256],
        allowAnonymous: false,
      };
  if (users) {
    security.userManager = {
      isValidUser(name, password) {
        const known = users.get(name);
        // Compared even for an unknown name, so that a refusal does not say which names exist.
        const valid = sameSecret(known ?? "", password ?? "") && known !== undefined;
        if (!valid) onRefused(name);
        return valid;
      },
    };
  }
  return { loopback, ...security };
}

module.exports = { isLoopback, endpointSecurity };
