#!/usr/bin/env node
"use strict";
// Prints the machines a gateway serves, as a plant's client browses them: every node under
// Machinery's Machines folder with its value.
//
//   node tools/browse.js [ENDPOINT] [--user NAME]   (the password is read from standard input)
//
// Over loopback it asks for security None; with --user, for Basic256Sha256 SignAndEncrypt.
const fs = require("fs");
const os = require("os");
const path = require("path");
const opcua = require("node-opcua");

async function main() {
  const args = process.argv.slice(2);
  const userAt = args.indexOf("--user");
  const userName = userAt >= 0 ? args.splice(userAt, 2)[1] : null;
  const endpoint = args[0] ?? "opc.tcp://127.0.0.1:4840";
  const secure = userName !== null;
  const pki = path.join(os.homedir(), ".cache", "windrel-gateway-browse-pki");
  fs.mkdirSync(pki, { recursive: true });
  const client = opcua.OPCUAClient.create({
    endpointMustExist: false,
    connectionStrategy: { maxRetry: 0 },
    securityMode: secure ? opcua.MessageSecurityMode.SignAndEncrypt : opcua.MessageSecurityMode.None,
    securityPolicy: secure ? opcua.SecurityPolicy.Basic256Sha256 : opcua.SecurityPolicy.None,
    clientCertificateManager: new opcua.OPCUACertificateManager({ rootFolder: pki, automaticallyAcceptUnknownCertificate: true }),
  });
  await client.connect(endpoint);
  const user = secure
    ? { type: opcua.UserTokenType.UserName, userName, password: fs.readFileSync(0, "utf8").split(/\r?\n/)[0] }
    : undefined;
  const session = await client.createSession(user);
  const namespaces = await session.readNamespaceArray();
  const machines = opcua.makeNodeId(1001, namespaces.indexOf("http://opcfoundation.org/UA/Machinery/"));
  const seen = new Set();
  const show = async (nodeId, depth) => {
    if (seen.has(nodeId.toString()) || depth > 6) return;
    seen.add(nodeId.toString());
    const result = await session.browse({
      nodeId,
      referenceTypeId: "HierarchicalReferences",
      includeSubtypes: true,
      browseDirection: opcua.BrowseDirection.Forward,
      resultMask: 0x3f,
    });
    // A machine is both organized by the Machines folder and its notifier: shown once.
    const shown = new Set();
    for (const reference of result.references) {
      if (shown.has(reference.nodeId.toString())) continue;
      shown.add(reference.nodeId.toString());
      let text = "";
      if (reference.nodeClass === opcua.NodeClass.Variable) {
        const value = await session.read({ nodeId: reference.nodeId, attributeId: opcua.AttributeIds.Value });
        const plain = value.value.value?.text ?? value.value.value;
        text = value.statusCode.isGood() ? ` = ${JSON.stringify(plain)}` : ` (${value.statusCode.name})`;
      }
      process.stdout.write(`${"  ".repeat(depth)}${reference.browseName.toString()}${text}\n`);
      if (!/^0:(Transitions|.*Transition|FromState|ToState)$/.test(reference.browseName.toString())) {
        await show(reference.nodeId, depth + 1);
      }
    }
  };
  process.stdout.write(`Machines at ${endpoint}\n`);
  await show(machines, 1);
  await session.close();
  await client.disconnect();
}

main().catch((error) => {
  process.stderr.write(`browse: ${error.message}\n`);
  process.exit(1);
});
