/** Unix seconds. Injected so that expiry and cool-down rules can be tested without waiting. */
export type Clock = () => number;

export const systemClock: Clock = () => Math.floor(Date.now() / 1000);
