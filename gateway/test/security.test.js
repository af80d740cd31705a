"use strict";
// Beyond loopback the gateway offers only Basic256Sha256 with Sign or SignAndEncrypt and a user
// from its users file; on loopback a local tool may look without either.
const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const path = require("path");
const { Broker, MOSQUITTO } = require("./support/broker");
const { GatewayProcess } = require("./support/gateway");
const { opcua, openSession, machineNames } = require("./support/client");
const { isLoopback, endpointSecurity } = require("../lib/security");

describe("where the gateway listens decides its endpoints", () => {
  it("takes only loopback addresses as loopback", () => {
    const cases = [
      ["127.0.0.1", true],
      ["127.1.2.3", true],
      ["localhost", true],
      ["::1", true],
      ["0.0.0.0", false],
      ["::", false],
      ["10.20.0.5", false],
      ["128.0.0.1", false],
      ["gateway.plant.example", false],
    ];
    for (const [host, loopback] of cases) assert.equal(isLoopback(host), loopback, host);
  });

  it("refuses to serve beyond loopback without users", () => {
    assert.throws(() => endpointSecurity("0.0.0.0", null, () => {}), /needs a usersFile/);
  });

  it("checks user and password, and tells every refusal", () => {
    const refused = [];
    const security = endpointSecurity("0.0.0.0", new Map([["scada", "s3cret"]]), (name) => refused.push(name));
    assert.deepEqual(security.securityModes, [opcua.MessageSecurityMode.Sign, opcua.MessageSecurityMode.SignAndEncrypt]);
    assert.equal(security.allowAnonymous, false);
    const check = (name, password) => security.userManager.isValidUser(name, password);
    assert.equal(check("scada", "s3cret"), true);
    assert.equal(check("scada", "s3cret "), false);
    assert.equal(check("mes", "s3cret"), false);
    assert.equal(check("scada", ""), false);
    assert.deepEqual(refused, ["scada", "mes", "scada"]);
  });
});

describe("a gateway serving beyond loopback", { skip: MOSQUITTO ? false : "mosquitto missing" }, () => {
  let broker;
  let gateway;

  before(async () => {
    broker = new Broker();
    await broker.start();
    gateway = new GatewayProcess({ broker: broker.url });
    const users = path.join(gateway.folder, "users");
    fs.writeFileSync(users, "# the plant's SCADA\nscada:s3cret\n", { mode: 0o600 });
    // Every interface; the test's client still reaches it over loopback.
    gateway.settings = { ...gateway.settings, host: "0.0.0.0", usersFile: users };
    await gateway.start();
  });

  after(async () => {
    await gateway?.dispose();
    await broker?.dispose();
  });

  it("refuses a session over a channel with security None", async () => {
    // node-opcua's client refuses by itself when the server lists no None endpoint; a client
    // that asks anyway (as a careless or hostile one may) is what the gateway must refuse, so
    // this one is made to ask for a session over its None channel.
    const client = opcua.OPCUAClient.create({ endpointMustExist: false, connectionStrategy: { maxRetry: 0 } });
    await client.connect(gateway.endpoint);
    try {
      const offered = await client.getEndpoints();
      assert.ok(offered.length > 0);
      for (const endpoint of offered) {
        assert.notEqual(endpoint.securityMode, opcua.MessageSecurityMode.None, endpoint.endpointUrl);
        assert.equal(endpoint.securityPolicyUri, opcua.SecurityPolicy.Basic256Sha256);
      }
      client.__resolveEndPoint = function askAnyway() {
        Object.defineProperty(this, "endpoint", { value: offered[0], configurable: true, writable: true });
        return true;
      };
      const user = { type: opcua.UserTokenType.UserName, userName: "scada", password: "s3cret" };
      await assert.rejects(client.createSession(user), /BadSecurityModeRejected/);
    } finally {
      await client.disconnect();
    }
    assert.ok(!gateway.lines.some((line) => /session opened/.test(line)), gateway.lines.join("\n"));
  });

  it("takes a user over SignAndEncrypt and refuses a wrong password", async () => {
    const secure = {
      securityMode: opcua.MessageSecurityMode.SignAndEncrypt,
      securityPolicy: opcua.SecurityPolicy.Basic256Sha256,
    };
    const wrong = { type: opcua.UserTokenType.UserName, userName: "scada", password: "guess" };
    await assert.rejects(openSession(gateway.endpoint, { ...secure, user: wrong }));
    await gateway.waitForLine(/login refused for user "scada"/);
    const anonymous = openSession(gateway.endpoint, secure);
    await assert.rejects(anonymous, /ANONYMOUS/);

    const user = { type: opcua.UserTokenType.UserName, userName: "scada", password: "s3cret" };
    const session = await openSession(gateway.endpoint, { ...secure, user });
    try {
      assert.deepEqual(await machineNames(session), []);
    } finally {
      await session.closeAll();
    }
  });
});
