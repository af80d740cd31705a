"use strict";
// What one station's messages say of its Machinery states. Kept apart from the address space so
// that the rules read as rules.
//
// MachineryItemState: NotAvailable while the station is not online (never seen online, or its
// last will said offline); OutOfService while its drive link is down, or from a drive error until
// the operator starts a cycle again; Executing while a cycle runs; NotExecuting otherwise.
// MachineryOperationMode: Processing in auto mode, Setup in manual mode or while an
// administrator's dialog is open, None while the station is not online or has sent no state.

class MachineStatus {
  constructor() {
    this.online = false;
    this.state = null; // the last state message
    this.stateTime = null; // its "time", as ms since the epoch
    this.driveError = false;
  }

  // `payload` of the status topic: "online" or "offline".
  applyStatus(payload) {
    this.online = payload === "online";
  }

  applyState(state) {
    const wasRunning = this.state?.cycle === "running";
    this.state = state;
    const time = Date.parse(state.time);
    if (!Number.isNaN(time)) this.stateTime = time;
    // A cycle started again means the operator dealt with the drive error.
    if (state.cycle === "running" && !wasRunning) this.driveError = false;
  }

  applyEvent(event) {
    if (event.kind !== "drive_error") return;
    // A station resends what the broker did not take after an outage: an error from before
    // the last state the gateway has is history, not the machine's state now.
    const time = Date.parse(event.last_time ?? event.time);
    if (this.stateTime !== null && !Number.isNaN(time) && time < this.stateTime) return;
    this.driveError = true;
  }

  itemState() {
    if (!this.online) return "NotAvailable";
    const state = this.state;
    if (state && state.drive_link_ok === false) return "OutOfService";
    if (this.driveError) return "OutOfService";
    if (state && state.cycle === "running") return "Executing";
    return "NotExecuting";
  }

  operationMode() {
    if (!this.online || !this.state) return "None";
    if (this.state.admin === true || this.state.mode === "manual") return "Setup";
    return "Processing";
  }
}

module.exports = { MachineStatus };
