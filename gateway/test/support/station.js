"use strict";
// A station as the plant link publishes: its retained status with the last will, its retained
// identity and state, and its coil records.
const mqtt = require("mqtt");

class FakeStation {
  constructor(brokerUrl, id) {
    this.id = id;
    this.brokerUrl = brokerUrl;
  }

  async connect() {
    this.client = mqtt.connect(this.brokerUrl, {
      clientId: `windrel-${this.id}`,
      reconnectPeriod: 0,
      will: { topic: this.topic("status"), payload: "offline", qos: 1, retain: true },
    });
    await new Promise((resolve, reject) => {
      this.client.once("connect", resolve);
      this.client.once("error", reject);
    });
    await this.publish("status", "online", true);
  }

  topic(kind) {
    return `windrel/${this.id}/${kind}`;
  }

  publish(kind, payload, retain = false) {
    const text = typeof payload === "string" ? payload : JSON.stringify(payload);
    return this.client.publishAsync(this.topic(kind), text, { qos: 1, retain });
  }

  identity(fields) {
    return this.publish("identity", { station: this.id, ...fields }, true);
  }

  state(fields) {
    return this.publish(
      "state",
      {
        station: this.id,
        time: new Date().toISOString(),
        coil: null,
        winding: false,
        row: 0,
        mode: "auto",
        cycle: "idle",
        drive_link: "connected",
        drive_link_ok: true,
        coil_count: 0,
        total_count: 0,
        ...fields,
      },
      true,
    );
  }

  // The connection dies without a goodbye: the broker sends the last will.
  vanish() {
    this.client.stream.destroy();
    this.client.end(true);
  }

  // A goodbye the broker hears: no last will, the retained status stays as it was.
  async close() {
    if (this.client) await this.client.endAsync(false);
  }
}

module.exports = { FakeStation };
