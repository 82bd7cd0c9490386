// Types of the reference-service harness, for tests written in TypeScript.
export const TEST_CODE: string;

export interface SignedInUser {
  token: string;
  user: { id: string; nickname?: string | null };
}

export class ReferenceService {
  readonly port: number;
  readonly origin: string;
  readonly apiBaseUrl: string;
  output: string;
  call<T = any>(method: string, apiPath: string, options?: { body?: unknown; token?: string; headers?: Record<string, string> }): Promise<T>;
  signIn(phone: string): Promise<SignedInUser>;
  stop(): Promise<void>;
}

export function startReferenceService(): Promise<ReferenceService>;
