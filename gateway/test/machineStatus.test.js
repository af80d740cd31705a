"use strict";
// The Machinery states a station's messages give, message by message.
const { it } = require("node:test");
const assert = require("node:assert/strict");
const { MachineStatus } = require("../lib/machineStatus");

const at = (seconds) => new Date(Date.UTC(2026, 11, 14, 20, 0, seconds)).toISOString();
const state = (seconds, fields) => ({ time: at(seconds), mode: "auto", cycle: "idle", drive_link_ok: true, ...fields });

it("gives the item state and operation mode of each step of a station's day", () => {
  // Each step: a message, then the item state and operation mode it leaves.
  const steps = [
    [null, "NotAvailable", "None"],
    [["status", "online"], "NotExecuting", "None"],
    [["state", state(1, {})], "NotExecuting", "Processing"],
    [["state", state(2, { cycle: "running" })], "Executing", "Processing"],
    [["state", state(3, { cycle: "held", mode: "manual" })], "NotExecuting", "Setup"],
    [["state", state(4, { cycle: "running" })], "Executing", "Processing"],
    [["event", { kind: "drive_error", time: at(5), code: 17 }], "OutOfService", "Processing"],
    // Still running in the next state: the error holds until a cycle starts anew.
    [["state", state(6, { cycle: "running" })], "OutOfService", "Processing"],
    [["state", state(7, { cycle: "idle" })], "OutOfService", "Processing"],
    [["state", state(8, { cycle: "running" })], "Executing", "Processing"],
    // A drive error resent from before the last state is history.
    [["event", { kind: "drive_error", time: at(1), last_time: at(1) }], "Executing", "Processing"],
    [["event", { kind: "link", time: at(9), code: 1 }], "Executing", "Processing"],
    [["state", state(10, { drive_link_ok: false, cycle: "idle" })], "OutOfService", "Processing"],
    [["state", state(11, { admin: true })], "NotExecuting", "Setup"],
    [["status", "offline"], "NotAvailable", "None"],
    [["status", ""], "NotAvailable", "None"],
    [["status", "online"], "NotExecuting", "Setup"],
  ];
  const status = new MachineStatus();
  steps.forEach(([message, item, mode], index) => {
    if (message) {
      const [kind, payload] = message;
      if (kind === "status") status.applyStatus(payload);
      if (kind === "state") status.applyState(payload);
      if (kind === "event") status.applyEvent(payload);
    }
    assert.equal(status.itemState(), item, `step ${index}`);
    assert.equal(status.operationMode(), mode, `step ${index}`);
  });
});
