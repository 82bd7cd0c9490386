/** The two demo accounts: the one a newcomer signs in with, and a friend who shares work with it. */
export const DEMO_ACCOUNT = { phone: "13800000000", nickname: "林晓" } as const;
export const DEMO_FRIEND = { phone: "13800000001", nickname: "陈一鸣" } as const;
