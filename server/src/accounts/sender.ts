import type { FastifyBaseLogger } from "fastify";

export interface VerificationMessage {
  phone: string;
  code: string;
  scene: string;
}

/** Delivers a verification code to the phone. Production deployments plug in a real gateway. */
export interface CodeSender {
  send(message: VerificationMessage): Promise<void>;
}

export function maskPhone(phone: string): string {
  return phone.length === 11 ? `${phone.slice(0, 3)}****${phone.slice(7)}` : "****";
}

/** Development only: there is no SMS gateway, so the code is written to the service log. */
export class LogCodeSender implements CodeSender {
  constructor(private readonly log: FastifyBaseLogger) {}

  async send({ phone, code, scene }: VerificationMessage): Promise<void> {
    const masked = maskPhone(phone);
    // The fields let the development log give the code a line of its own.
    this.log.info({ signInCode: { code, phone: masked, scene } }, `[verification-code] code ${code} for ${masked} (scene ${scene})`);
  }
}

/** Posts the message as JSON to a gateway of the deployment's choosing. */
export class WebhookCodeSender implements CodeSender {
  constructor(private readonly url: string) {}

  async send(message: VerificationMessage): Promise<void> {
    const response = await fetch(this.url, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(message),
      signal: AbortSignal.timeout(10_000),
    });
    if (!response.ok) throw new Error(`code gateway answered HTTP ${response.status}`);
  }
}
